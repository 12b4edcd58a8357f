// The IDE component: sessions from a model or JSON, the copied documents, the callbacks it keeps
// in the command host.
#include "ide/designer/componentcatalog.h"
#include "ide/model/document.h"
#include "ide/model/jsonio.h"
#include "ide/model/project.h"
#include "ide/model/runhost/quorvelide.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/model/theme.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// The document is left dirty on purpose, so a clean copy in the session proves that the dirty
// state was not carried over.
TIDEDocument* AddUnit(TIDEProject& p, const QString& name, bool open)
{
  TIDEDocument* d = p.AddDocument();
  d->Name = name;
  d->ModName = name.toUpper();
  d->GuidCod = QStringLiteral("G-") + name;
  d->IsOpen = open;
  d->ContentCod().Add(QStringLiteral("begin"));
  d->ContentCod().Add(QStringLiteral("end."));
  d->MarkDirty();
  return d;
}

// Main is closed and Lib is open, so the active index must be 1 and not simply the first document.
TEST(QuorvelIDE, CopiesTheModelCleanAndActivatesTheFirstOpenDocument)
{
  TIDEProject source;
  AddUnit(source, QStringLiteral("Main"), false);
  AddUnit(source, QStringLiteral("Lib"), true);
  source.Breakpoints().Toggle(QStringLiteral("Lib"), 1);
  TQuorvelIDE ide;
  EXPECT_FALSE(ide.IsRunning());
  EXPECT_GT(ide.Catalog()->Count(), 0);  // the defaults are registered
  ide.IDE(&source);
  EXPECT_TRUE(ide.IsRunning());
  ASSERT_EQ(ide.Project()->Count(), 2);
  EXPECT_EQ(ide.Project()->ActiveIndex(), 1);
  const TIDEDocument* lib = ide.Project()->GetDocument(1);
  EXPECT_EQ(lib->Name, QStringLiteral("Lib"));
  EXPECT_EQ(lib->ContentCod().Text(), source.GetDocument(1)->ContentCod().Text());
  EXPECT_FALSE(lib->IsDirty());
  EXPECT_TRUE(lib->HasLastSaved());
  EXPECT_EQ(ide.Project()->Breakpoints().Count(), 0);
  EXPECT_THROW(ide.IDE(&source), EQuorvelException);

  // Terminate makes the component usable again after the refused second call. With no open
  // document there is nothing to activate, hence -1.
  ide.Terminate();
  TIDEProject closed;
  AddUnit(closed, QStringLiteral("Main"), false);
  ide.IDE(&closed);
  EXPECT_EQ(ide.Project()->ActiveIndex(), -1);
}

// The JSON is compared as text, so loading and writing must keep the fields, their order and their
// format.
TEST(QuorvelIDE, JsonSessionsAndTheCallbacks)
{
  TIDEProject source;
  AddUnit(source, QStringLiteral("Main"), true);
  const QString json = ProjectToJson(&source);
  TQuorvelIDE ide;
  ide.IDE(json);
  EXPECT_EQ(ide.FilesToJson(), json);
  try {
    ide.IDE(json);
    FAIL() << "a second session must be refused";
  } catch (const EQuorvelException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Designer already started"));
  }
  ide.Terminate();
  EXPECT_NO_THROW(ide.IDE(json));

  int saved = -1;
  // The callback is set on the component but called through the command host, which shows that it
  // was passed on. The initial -1 cannot be mistaken for the index 3.
  ide.SetOnSave([&](int index) { saved = index; });
  ASSERT_TRUE(ide.Commands()->OnSave);
  ide.Commands()->OnSave(3);
  EXPECT_EQ(saved, 3);
  ide.SetDarkMode(true);
  EXPECT_TRUE(ide.Theme()->DarkMode());
  ide.SetScripterEnabled(false);
  EXPECT_FALSE(ide.Scripter()->Enabled());

  // A load that throws must not leave a half-started session behind.
  TQuorvelIDE broken;
  EXPECT_ANY_THROW(broken.IDE(QStringLiteral("not json")));
  EXPECT_FALSE(broken.IsRunning());
}

}  // namespace
