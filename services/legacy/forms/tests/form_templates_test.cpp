/*
 * Checks the lookup of selected values, the starting state of the parameters, the property tables
 * and the script constants. The first test creates the shared instance and frees it again, so no
 * selected values outlast it.
 */
#include "services/legacy/forms/form_templates.h"

#include <gtest/gtest.h>

namespace {

TEST(SelectedValue, KindByTemplateAndNameByItsEnding) {
  EXPECT_EQ(QvSelectedValue(ftCustomers, "customerGuid"), "");  // no instance yet
  QvCreateSelectedInfo();
  TPSelectedInfo* s = QvSelectedInfo();
  s->FRecCustomerGUID = "G";
  s->FRecCustomerCode = "C";
  s->FRecCustomerName = "N";
  s->FRecThreadGUID = "T";
  s->FRecBaseCustomGUID = "B";
  s->FRecPollaroName = "P";
  // The table covers trimming, letter case, a bare ending, an unknown ending, templates without a
  // kind, a field never filled and a number outside the enumeration. Thread and BaseCustom have
  // values set above, so their empty results come from the missing kind, not from empty fields.
  struct Case {
    int Template;
    const char* Name;
    const char* Value;
  } cases[] = {{ftCustomers, " customerGuid ", "G"}, {ftCustomers, "CUSTOMER_NAME", "N"}, {ftCustomers, "code", "C"},
               {ftCustomers, "CustomerNo", ""},      {ftThreads, "ThreadGUID", ""},     {ftBaseCustoms, "GUID", ""},
               {ftCustomers, "XGUIDNAME", "N"},      {ftPollaros, "name", "P"},         {ftItems, "guid", ""},
               {99, "guid", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(QvSelectedValue(c.Template, QString::fromLatin1(c.Name)), QString::fromLatin1(c.Value)) << c.Name;
  QvFreeSelectedInfo();
  EXPECT_EQ(QvSelectedInfo(), nullptr);
}

TEST(FormTemplates, ParamsStartEmptyAndTheRecordHas39Properties) {
  TOpenFormParams p;
  EXPECT_EQ(p.OpenFormTemplate, ftNone);
  EXPECT_EQ(p.CustomDataSource, nullptr);
  EXPECT_FALSE(p.CustomBackFormValuesOverWrite);
  const QList<const TPropertyInfo*> props = TPSelectedInfo::StaticClass()->DeclaredProperties();
  // 13 kinds with three properties each.
  ASSERT_EQ(props.size(), 39);
  EXPECT_EQ(props.front()->Name, "Rec_Customer_GUID");
  EXPECT_EQ(props.back()->Name, "Rec_Pollaro_Name");
  EXPECT_EQ(TOpenFormParams::StaticClass()->DeclaredProperties().size(), 20);
  const auto& constants = QvFormTemplateConstants();
  // One term per enumeration, 34 constants in all.
  ASSERT_EQ(constants.size(), 16 + 7 + 4 + 4 + 3);
  // Index 15 closes the first enumeration, where index and value still agree.
  EXPECT_EQ(constants[15], qMakePair(QStringLiteral("ftPollaros"), 15));
  EXPECT_EQ(constants.back(), qMakePair(QStringLiteral("ffoDoFilterWithEmpty"), 2));
}

} // namespace
