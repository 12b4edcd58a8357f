/*
 * Builds a small two-document demo project and runs a form against it in an isolated environment.
 * SetUp points the data folders into a temporary directory and fixes the time zone to UTC, so it
 * must run before a form or engine is created. BindDemo then loads project JSON into a new engine
 * and hands that engine's objects to the form. The free functions search the control tree and run
 * pending work between steps.
 */
#include "formfixture.h"

#include "ide/model/commands.h"
#include "ide/model/document.h"
#include "ide/model/jsonio.h"
#include "ide/model/project.h"
#include "ide/model/runhost/quorvelide.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/control.h"

#include <QCoreApplication>
#include <QDir>

#include <ctime>

namespace {

const char* const kEnvFolders[][2] = {
    {"QUORVEL_DATA_DIR", "data"},
    {"QUORVEL_DOCUMENTS_DIR", "documents"},
    {"QUORVEL_CONFIG_DIR", "config"},
    {"QUORVEL_RUNTIME_DIR", "runtime"},
};

}  // namespace

QString DemoMainCode()
{
  return QStringLiteral("var s: string;\nbegin\n  s := 'Hi';\n  s := s + '!';\n  Form1.Show;\nend.");
}

QString DemoForm1Code() { return QStringLiteral("//{$FORM TForm1, Form1.dfm}\nbegin\nend."); }

QString DemoForm1FormText() { return FormDesignTemplate(QStringLiteral("Form1")); }

QString DemoProjectJson()
{
  TIDEProject p;
  TIDEDocument* main = p.AddDocument();
  main->Name = QStringLiteral("MAIN");
  main->ModName = QStringLiteral("MAIN");
  main->GuidCod = QStringLiteral("G-MAIN");
  main->ContentCod().SetText(DemoMainCode());
  TIDEDocument* form = p.AddDocument();
  form->Name = QStringLiteral("Form1");
  form->ModName = QStringLiteral("FORM1");
  form->Kind = ukForm;
  form->GuidCod = QStringLiteral("G-Form1");
  form->GuidDes = QStringLiteral("G-Form1-dfm");
  form->ContentCod().SetText(DemoForm1Code());
  form->ContentDes().SetText(DemoForm1FormText());
  return ProjectToJson(&p);
}

// Depth-first search that tests the root before its children, so the first match in tree order
// wins when names repeat.
TControl* FindControl(TFmxObject* ARoot, const QString& AName)
{
  if (!ARoot) return nullptr;
  auto* c = dynamic_cast<TControl*>(ARoot);
  if (c && c->Name() == AName) return c;
  for (int i = 0; i < ARoot->ChildrenCount(); ++i)
    if (TControl* hit = FindControl(ARoot->Children(i), AName)) return hit;
  return nullptr;
}

// Walks from the control up through its parents; one hidden ancestor below the form is enough for
// false, as is a null control or a chain that reaches no form.
bool ShownInForm(const TControl* AControl)
{
  for (const TFmxObject* o = AControl; o; o = o->Parent()) {
    auto* c = dynamic_cast<const TControl*>(o);
    if (c && !c->Visible()) return false;
    if (dynamic_cast<const TForm*>(o)) return true;
  }
  return false;
}

void PumpEvents()
{
  MainQueue::CheckSynchronize();
  QCoreApplication::processEvents();
}

void FormFixture::SetUp()
{
  ASSERT_TRUE(FDir.isValid());
  for (const auto& e : kEnvFolders) {
    const QString path = FDir.path() + u'/' + QLatin1String(e[1]);
    QDir().mkpath(path);
    qputenv(e[0], path.toUtf8());
  }
  FOldTz = qgetenv("TZ");
  qputenv("TZ", "UTC");
  tzset();
}

void FormFixture::TearDown()
{
  // The form goes before the engine because BindDemo gave it objects obtained from that engine.
  FForm.reset();
  FEngine.reset();
  PumpEvents();
  for (const auto& e : kEnvFolders) qunsetenv(e[0]);
  // A null value means TZ was unset before SetUp, whereas an empty one was set and is put back.
  if (FOldTz.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", FOldTz);
  tzset();
}

TFrmIDE* FormFixture::Form()
{
  if (!FForm) FForm = std::make_unique<TFrmIDE>(nullptr);
  return FForm.get();
}

void FormFixture::BindDemo(const QString& AJson)
{
  Form();
  FEngine = std::make_unique<TQuorvelIDE>();
  // An empty AJson selects the built-in demo project.
  FEngine->IDE(AJson.isEmpty() ? DemoProjectJson() : AJson);
  FForm->Bind(FEngine->Project(), FEngine->Catalog(), FEngine->Commands(), FEngine->Scripter(), FEngine->Theme());
}

void FormFixture::DetachForm()
{
  if (FForm) FForm->Detach();
}
