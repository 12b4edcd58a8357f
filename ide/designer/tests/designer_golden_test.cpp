// One designer-written form per catalogue class: an instance inside a panel, with non-default
// values of the published properties every control shares. The texts are reviewed files under
// fixtures/golden; QV_REGENERATE_GOLDENS=1 rewrites them when a class lands or changes.
#include "designer_fixture.h"

#include "components/catalog/designercatalog.h"
#include "platform/typeinfo/typeinfo.h"

#include <QDir>
#include <QFile>

namespace {

// Does nothing when the class lacks the property, does not publish it or cannot write it, so one
// list of values serves every class.
void SetIfPublished(TObject* obj, const char* name, const Variant& value) {
  const TPropertyInfo* p = obj->ClassType()->FindProperty(QString::fromUtf8(name));
  if (!p || p->Visibility != TMemberVisibility::mvPublished || !p->IsWritable()) return;
  p->SetValue(obj, TValue::FromVariant(p->Type, value));
}

class GoldenTest : public DesignerTest, public ::testing::WithParamInterface<int> {};

TEST_P(GoldenTest, DesignerWrittenFormRoundTrips) {
  const TQvDesignerComponentInfo row = BuildDesignerCatalog()[size_t(GetParam())];
  const QString cls = row.CompClass->ClassName();
  // Registers the row with its own size and container settings, on top of the defaults from the
  // fixture.
  Catalog.RegisterComponent(row.CompClass, row.CanParent, row.DefaultWidth, row.DefaultHeight, row.DesignGuide);
  SetDesign(FormDesignTemplate("Form1"));
  Load();
  TControl* panel = Designer->PlaceControl("TQvPanel", {8, 8});
  ASSERT_TRUE(panel);
  // The panel covers 8 to 328 across and 8 to 228 down, so the point (24, 24) falls inside it and
  // the control becomes its child.
  panel->SetBounds(8, 8, 320, 220);
  TControl* c = Designer->PlaceControl(cls, {24, 24});
  ASSERT_TRUE(c) << cls.toStdString();
  ASSERT_EQ(c->Parent(), panel);
  SetIfPublished(c, "Hint", Variant(QStringLiteral("hint of ") + cls));
  SetIfPublished(c, "Tag", Variant(qint32(7)));
  SetIfPublished(c, "Opacity", Variant(0.5));
  SetIfPublished(c, "Enabled", Variant(false));
  SetIfPublished(c, "Text", Variant(QStringLiteral("text of ") + cls));
  const QString text = Save();
  const QString path = QStringLiteral(QV_DESIGNER_FIXTURES "/golden/") + cls + QStringLiteral(".dfm");
  if (qEnvironmentVariableIsSet("QV_REGENERATE_GOLDENS")) {
    QDir().mkpath(QStringLiteral(QV_DESIGNER_FIXTURES "/golden"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  const QString golden = QString::fromUtf8(f.readAll());
  EXPECT_EQ(text, golden);
  // The second half starts from the file, not from the live designer, so it shows that the stored
  // text alone loads and saves unchanged.
  SetDesign(golden);
  Load();
  EXPECT_EQ(Save(), golden);
}

// Names each case after its class, so a failure tells which one broke. Test names must be unique,
// so no class may fill two of the rows.
std::string RowName(const ::testing::TestParamInfo<int>& info) {
  return BuildDesignerCatalog()[size_t(info.param)].CompClass->ClassName().toStdString();
}

// The end is exclusive: rows 0 to 71 run. Neither the test nor RowName checks the index, so the
// number must not exceed the catalogue's rows, and rows beyond it are not covered until it is
// raised.
INSTANTIATE_TEST_SUITE_P(Catalog, GoldenTest, ::testing::Range(0, 72), RowName);

}  // namespace
