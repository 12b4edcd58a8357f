/*
 * Checks the designer table and what its rows need for streaming: fixed positions and flags, a
 * registered class under each row's own name, the base chain of product classes, and form texts
 * that are read in and written back. BuildDesignerCatalog gives each test fresh rows, while
 * registration acts on the process-wide registry and may be repeated. The tests that read a form
 * text register the classes first, because the text carries nothing but class names.
 */
#include "components/pro/pro_dateedit.h"
#include "components/pro/pro_edit.h"
#include "components/catalog/designercatalog.h"

#include "components/catalog/standins.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DesignerCatalog, RowsKeepTheirOrderNamesAndFlags) {
  const auto rows = BuildDesignerCatalog();
  ASSERT_EQ(rows.size(), 72u);
  EXPECT_EQ(rows[0].CompClass->ClassName(), "TButton");
  EXPECT_EQ(rows[21].CompClass->ClassName(), "THorzScrollBox");
  EXPECT_EQ(rows[22].CompClass->ClassName(), "TqvButton");
  EXPECT_EQ(rows[36].CompClass->ClassName(), "TSearchBox");
  EXPECT_EQ(rows[41].CompClass->ClassName(), "TQVGridLayout");
  EXPECT_EQ(rows[68].CompClass->ClassName(), "TQVProMemo");
  EXPECT_EQ(rows[71].CompClass->ClassName(), "TQVProGrid");
  int containers = 0, guides = 0;
  for (const auto& row : rows) {
    // Each flag is a bool and adds 0 or 1, so the sums count rows: 21 containers, with the 13
    // guide rows all among them.
    containers += row.CanParent;
    guides += row.DesignGuide;
    if (row.DesignGuide) {
      EXPECT_TRUE(row.CanParent) << row.CompClass->ClassName().toStdString();
    }
  }
  EXPECT_EQ(containers, 21);
  EXPECT_EQ(guides, 13);
  EXPECT_EQ(rows[49].DefaultWidth, 220);
  EXPECT_EQ(rows[49].DefaultHeight, 140);
}

TEST(DesignerCatalog, EveryClassIsAStreamableControlUnderItsOwnName) {
  RegisterDesignerCatalogClasses();
  RegisterDesignerCatalogClasses();
  for (const auto& row : BuildDesignerCatalog()) {
    const QString name = row.CompClass->ClassName();
    // Compares class objects, not names: RegisterClassForStreaming leaves a taken name alone, so
    // another class registered earlier under the same name would show up here.
    EXPECT_EQ(GetClass(name), row.CompClass) << name.toStdString();
    // The instance gets no owner, so the unique_ptr is what frees it.
    std::unique_ptr<TObject> obj(row.CompClass->CreateInstance(nullptr));
    ASSERT_TRUE(obj) << name.toStdString();
    EXPECT_TRUE(dynamic_cast<TControl*>(obj.get())) << name.toStdString();
  }
  for (const TClassInfo* cls : DesignerPartClasses()) EXPECT_EQ(GetClass(cls->ClassName()), cls);
}

// The web browser row is the scripts' browser on the UI pack's one (no longer a placeholder).
TEST(DesignerCatalog, TheWebBrowserRowIsTheRealBrowser) {
  const auto rows = BuildDesignerCatalog();
  ASSERT_EQ(rows[56].CompClass, TQvWebBrowser::StaticClass());
  EXPECT_TRUE(rows[56].CompClass->InheritsFrom(TWebBrowser::StaticClass()));
  EXPECT_EQ(rows[56].DefaultWidth, 240);
  std::unique_ptr<TObject> obj(rows[56].CompClass->CreateInstance(nullptr));
  auto* browser = dynamic_cast<TQvWebBrowser*>(obj.get());
  ASSERT_TRUE(browser);
  // Creating the control must not start a browser engine; the designer can place it without one.
  EXPECT_FALSE(browser->HasEngine());
}

TEST(DesignerCatalog, ProductClassesKeepTheirBaseChain) {
  EXPECT_TRUE(TQvMenuFrame::StaticClass()->InheritsFrom(TQvLayout::StaticClass()));
  EXPECT_TRUE(TqvButton::StaticClass()->InheritsFrom(TButton::StaticClass()));
  EXPECT_TRUE(TQvProDateEdit::StaticClass()->InheritsFrom(TQvProEdit::StaticClass()));
  EXPECT_TRUE(TQvProEdit::StaticClass()->InheritsFrom(TQvProVisualControl::StaticClass()));
}

TEST(DesignerCatalog, RegisteringATakenNameChangesNothing) {
  const TClassInfo* before = GetClass("TqvButton");
  RegisterClassForStreaming(TqvButton::StaticClass());
  RegisterClassForStreaming(nullptr);
  EXPECT_EQ(GetClass("TqvButton"), before);
}

TEST(DesignerCatalog, AProductClassReadsAndWritesBack) {
  RegisterDesignerCatalogClasses();
  // Lines end in CRLF, the same ending that the check on the written text expects.
  const QString text =
      "object Form1: TForm\r\n"
      "  object qvButton1: TqvButton\r\n"
      "    Position.X = 40.000000000000000000\r\n"
      "    Text = 'Hi'\r\n"
      "  end\r\n"
      "end\r\n";
  TForm form(nullptr);
  TFormText ft;
  ft.Read(text, &form);
  ASSERT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(form.Components(0)->ClassName(), "TqvButton");
  EXPECT_TRUE(ft.Write(&form).contains("object qvButton1: TqvButton\r\n"));
}

}  // namespace

namespace {

// Every class of the table streams: one form text naming all 72 reads and writes them back.
TEST(DesignerCatalog, AFormTextNamingEveryClassReads) {
  RegisterDesignerCatalogClasses();
  QString text = "object Form1: TForm\r\n";
  int n = 0;
  // The counter is raised before it is used, so row 0 becomes C1, row 36 (TSearchBox) becomes C37
  // and row 71 (TQVProGrid) becomes C72, the names looked for at the end.
  for (const auto& row : BuildDesignerCatalog())
    text += QString("  object C%1: %2\r\n  end\r\n").arg(++n).arg(row.CompClass->ClassName());
  text += "end\r\n";
  TForm form(nullptr);
  form.SetDesigning(true);
  TFormText ft;
  ft.Read(text, &form);
  ASSERT_EQ(form.ComponentCount(), 72);
  const auto rows = BuildDesignerCatalog();
  // The form must list its components in the order of the text, so index i on the form is row i of
  // the table.
  for (int i = 0; i < 72; ++i) EXPECT_EQ(form.Components(i)->ClassName(), rows[size_t(i)].CompClass->ClassName());
  const QString back = ft.Write(&form);
  EXPECT_TRUE(back.contains("object C37: TSearchBox\r\n"));
  EXPECT_TRUE(back.contains("object C72: TQVProGrid\r\n"));
}

}  // namespace
