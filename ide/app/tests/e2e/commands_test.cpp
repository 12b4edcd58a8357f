// Unit commands and leaving through the whole program: new units from the Units panel's New
// button (names refused before anything is sent, a code unit created, a form whose form-text
// insert fails taken back), a rename from the list's context menu whose form-text update fails
// (the old name kept here and in the code row), its delete from the same menu after the question,
// then an edit and Back, answered with Save and exit.
#include "programrun.h"

#include "ide/workbench/kit/idedialogs.h"
#include "platform/ui/menus.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace e2e;

// Answers the new-unit and rename dialogs from queues; every other dialog is cancelled.
class TUnitAnswers : public TIDEDialogAnswerer {
public:
  // Each dialog takes the front entry, so a step loads the queue just before the click that opens
  // the dialog.
  std::deque<TIDENewUnitAnswer> NewUnits;
  std::deque<QString> Renames;
  std::optional<TIDENewUnitAnswer> AskNewUnit(TComponent*, TIDETheme*) override
  {
    // An empty queue answers nullopt, the same as a cancelled dialog.
    if (NewUnits.empty())
      return std::nullopt;
    // Copied out first, because pop_front destroys the element that front() refers to.
    TIDENewUnitAnswer a = NewUnits.front();
    NewUnits.pop_front();
    return a;
  }
  std::optional<QString> AskRenameUnit(TComponent*, TIDETheme*, const QString&) override
  {
    if (Renames.empty())
      return std::nullopt;
    QString a = Renames.front();
    Renames.pop_front();
    return a;
  }
  void ShowOptions(TComponent*, TIDEOptionsRequest&) override {}
  std::optional<TIDEFindInFilesAnswer> AskFindInFiles(TComponent*, TIDETheme*, const QString&) override
  {
    return std::nullopt;
  }
  std::optional<int> AskUnit(TComponent*, TIDETheme*, TIDEProject*, int) override { return std::nullopt; }
};

// The texts recorded since the last ClearHistory, repeats included, so a step can count how often
// a message came as well as look for it.
QStringList Toasts()
{
  QStringList out;
  for (const TAppToastService::TRecord& r : AppToastService().History())
    out << r.Text;
  return out;
}

// Also false when there is no IDE form or no bound project, so a false result alone does not prove
// that a unit was removed.
bool HasUnit(const QString& AName)
{
  const TIDEProject* project = IDE() ? IDE()->BoundProject() : nullptr;
  return project && project->IndexOfName(AName) >= 0;
}

// The next write of a unit row with that method passes, the one after it is answered 500.
void FailSecond(const qvcloud::TLocalCloud& ACloud, const QString& AMethod)
{
  const qvcloud::TFaultMatch match{AMethod, QStringLiteral("/services/Params/Unit"), QString()};
  // The zero delay changes nothing in the reply; it is there to use up the first matching request,
  // so that the 500 falls on the second.
  JsonObject pass;
  pass.AddString(QStringLiteral("action"), QStringLiteral("delay"));
  pass.AddInteger(QStringLiteral("ms"), 0);
  JsonObject fail;
  fail.AddString(QStringLiteral("action"), QStringLiteral("reply"));
  fail.AddInteger(QStringLiteral("status"), 500);
  fail.AddString(QStringLiteral("type"), QStringLiteral("application/json"));
  fail.AddString(QStringLiteral("body"), QStringLiteral("{\"status\":false,\"message\":\"boom\"}"));
  // The pass has to be added before the failure. A failed ASSERT here returns from this helper
  // only, and the calling step goes on.
  ASSERT_TRUE(ACloud.AddFault(match, pass, 1));
  ASSERT_TRUE(ACloud.AddFault(match, fail, 1));
}

TEST_F(MainRoad, UnitCommandsFromTheUnitsPanelThenSaveAndExit)
{
  TUnitAnswers dialogs;
  TIDEDialogAnswerer* previous = IDEDialogs::SetAnswerer(&dialogs);
  // Filled by the steps while the program runs and checked after Run() has returned.
  QStringList refused, posted, deleted, toasts, renamePuts, unitDeletes;
  QString question;
  // These flags start with the value that fails the test, so a step that is never reached cannot
  // pass its check: form1Gone must turn true and form2Left must turn false.
  bool form1Gone = false;
  bool form2Left = true, form1Kept = false, form9Made = true;
  const auto clickNew = [] { TE2EDriver::ClickAt(IDE()->Units()->BtnNew); };
  // Form1's item in the Units list, the right button on it.
  const auto rightClickForm1 = [] {
    TKitListBox* list = IDE()->Units()->List();
    // The rows carry the unit's project index in Tag, so the row is looked up by Tag and not by
    // its position. If no row matches, nothing is clicked and the wait for the context menu times
    // out.
    const int form1 = IDE()->BoundProject()->IndexOfName(QStringLiteral("Form1"));
    for (int i = 0; i < list->Count(); ++i)
      if (list->Items(i)->Tag() == form1)
        TE2EDriver::RightClickAtPoint(list->TreeView(), list->ItemRect(i).center());
  };
  AddOpeningSteps();
  FDriver
      .Then(QStringLiteral("the Units panel's New button"),
            [] { return IDE()->Units() && TE2EDriver::Reachable(IDE()->Units()->BtnNew); },
            [&] {
              AppToastService().ClearHistory();
              // The request log is cleared only here in this test, so the later POST, PUT and
              // DELETE lists all count from this point.
              FCloud.ClearRequests();
              // One name holds a space, the other differs from the unit MAIN only in case. Both
              // must end in the same toast.
              dialogs.NewUnits = {{QStringLiteral("a b"), ukCode}, {QStringLiteral("main"), ukCode}};
              clickNew();
              clickNew();
            })
      .Then(QStringLiteral("both names refused"), [] { return Toasts().size() >= 2; },
            [&] {
              // Taken before Unit2 is asked for: its toast and its POST would otherwise appear
              // among the results of the refused names.
              toasts = Toasts();
              refused = Requests(FCloud, QStringLiteral("POST"), QStringLiteral("Params/Unit"));
              dialogs.NewUnits = {{QStringLiteral("Unit2"), ukCode}};
              clickNew();
            })
      .Then(QStringLiteral("Unit2 created"),
            [] { return Toasts().contains(QStringLiteral("Unit \"Unit2\" created.")) && !IDE()->CloudWriteBusy(); },
            [&] {
              // Armed only once Unit2's write is over, or Unit2's own POST would use up the pass.
              // Form2's code row then gets through and its form text gets the 500.
              FailSecond(FCloud, QStringLiteral("POST"));
              dialogs.NewUnits = {{QStringLiteral("Form2"), ukForm}};
              clickNew();
            })
      .Then(QStringLiteral("Form2 taken back"),
            [] {
              // The toast alone is not enough: the wait for CloudWriteBusy to clear lets the
              // removal of the code row finish before the requests are read.
              return Toasts().contains(QStringLiteral("Quorvel service is temporarily unavailable.")) &&
                     !IDE()->CloudWriteBusy();
            },
            [&] {
              form2Left = HasUnit(QStringLiteral("Form2"));
              // Holds three rows by now: Unit2, Form2 and Form2.dfm.
              posted = Requests(FCloud, QStringLiteral("POST"), QStringLiteral("Params/Unit"));
              deleted = Requests(FCloud, QStringLiteral("DELETE"), QStringLiteral("Params/Unit"));
              rightClickForm1();
            })
      .Then(QStringLiteral("the context menu"), [] { return IDE()->Units()->ContextMenu()->IsOpen(); },
            [&] {
              // The two faults cover the first two PUTs, Form9 and Form9.dfm. The third, which
              // puts the name Form1 back, meets no fault.
              FailSecond(FCloud, QStringLiteral("PUT"));
              dialogs.Renames = {QStringLiteral("Form9")};
              QMenu* menu = IDE()->Units()->ContextMenu()->Menu();
              // One Down and Return picks the rename, two Downs in the later step pick the delete,
              // so these steps depend on the order of the menu's entries.
              TE2EDriver::PressKey(menu, Qt::Key_Down);
              TE2EDriver::PressKey(menu, Qt::Key_Return, QStringLiteral("\r"));
            })
      .Then(QStringLiteral("the rename taken back"),
            [] {
              // Form2's failure left the same text in the history, which was not cleared since.
              // Testing for one occurrence would hold at once, before the rename has failed; the
              // second one belongs to the rename.
              return Toasts().count(QStringLiteral("Quorvel service is temporarily unavailable.")) >= 2 &&
                     !IDE()->CloudWriteBusy();
            },
            [&] {
              form1Kept = HasUnit(QStringLiteral("Form1"));
              form9Made = HasUnit(QStringLiteral("Form9"));
              renamePuts = Requests(FCloud, QStringLiteral("PUT"), QStringLiteral("Params/Unit"));
              rightClickForm1();
            })
      .Then(QStringLiteral("the context menu again"), [] { return IDE()->Units()->ContextMenu()->IsOpen(); },
            [] {
              QMenu* menu = IDE()->Units()->ContextMenu()->Menu();
              TE2EDriver::PressKey(menu, Qt::Key_Down);
              TE2EDriver::PressKey(menu, Qt::Key_Down);
              TE2EDriver::PressKey(menu, Qt::Key_Return, QStringLiteral("\r"));
            })
      .Then(QStringLiteral("the delete question"),
            [] {
              return IDE()->ConfirmModal() && IDE()->ConfirmModal()->Visible() &&
                     TE2EDriver::Reachable(IDE()->ConfirmModal()->BtnConfirm);
            },
            [&] {
              // Read while the question is still on screen, before the click answers it.
              question = IDE()->ConfirmModal()->LblMessage->Text();
              TE2EDriver::ClickAt(IDE()->ConfirmModal()->BtnConfirm);
            })
      .Then(QStringLiteral("Form1 deleted"),
            [] { return Toasts().contains(QStringLiteral("Unit \"Form1\" deleted.")) && !IDE()->CloudWriteBusy(); },
            [&] {
              form1Gone = !HasUnit(QStringLiteral("Form1"));
              // The first DELETE since the log was cleared is Form2's code row. Skipping it turns
              // Form2, Form1, Form1.dfm into Form1, Form1.dfm.
              unitDeletes = Requests(FCloud, QStringLiteral("DELETE"), QStringLiteral("Params/Unit")).mid(1);
              // An edit in the active unit (Unit2), then Back.
              TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), 0, QStringLiteral("x"));
            })
      .Then(QStringLiteral("Unit2 dirty"), [] { return ActiveTabCaption() == QLatin1String("*Unit2 - Code"); },
            [] {
              // Cleared so that the toasts read after the run come from leaving the IDE only.
              AppToastService().ClearHistory();
              TE2EDriver::ClickAt(IDE()->BtnBack);
            })
      .Then(QStringLiteral("the question"),
            [] {
              return IDE()->ConfirmModal() && IDE()->ConfirmModal()->Visible() &&
                     TE2EDriver::Reachable(IDE()->ConfirmModal()->BtnSaveExit);
            },
            [] { TE2EDriver::ClickAt(IDE()->ConfirmModal()->BtnSaveExit); })
      .Then(QStringLiteral("the project page after the save"), [&] {
        // The last step has no action: once the shell is the visible main form again on the
        // project page, the driver ends the program.
        return Nav().Current() == apProject && FShell->Visible() && Application()->MainForm() == FShell;
      });
  const int code = Run();
  // Put back before the first ASSERT, which could leave the test early while the dialogs would
  // still be answered by a local object that is gone.
  IDEDialogs::SetAnswerer(previous);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(toasts, QStringList({QStringLiteral("Invalid unit name."), QStringLiteral("Invalid unit name.")}));
  // Refused names must not reach the cloud at all.
  EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
  // Unit2's row, Form2's code row, Form2.dfm's (answered 500); Form2's code row deleted again.
  ASSERT_EQ(posted.size(), 3) << posted.join('\n').toStdString();
  // The size check above has to be an ASSERT, since indexing a shorter list would be out of range.
  EXPECT_TRUE(posted[0].contains(QLatin1String("\"paramName\":\"Unit2\"")));
  EXPECT_TRUE(posted[1].contains(QLatin1String("\"paramName\":\"Form2\"")));
  EXPECT_TRUE(posted[2].contains(QLatin1String("\"paramName\":\"Form2.dfm\"")));
  // Exactly one DELETE shows that only the code row was taken back; the form text was never
  // stored.
  ASSERT_EQ(deleted.size(), 1);
  EXPECT_TRUE(deleted[0].contains(QLatin1String("\"paramName\":\"Form2\""))) << deleted[0].toStdString();
  EXPECT_FALSE(form2Left);
  // Form1 renamed to Form9: the code row, the form text (answered 500), the code row back as Form1.
  EXPECT_TRUE(form1Kept);
  EXPECT_FALSE(form9Made);
  ASSERT_EQ(renamePuts.size(), 3) << renamePuts.join('\n').toStdString();
  // The order matters as much as the count: new code row, new form text, then the old name again.
  EXPECT_TRUE(renamePuts[0].contains(QLatin1String("\"paramName\":\"Form9\"")));
  EXPECT_TRUE(renamePuts[1].contains(QLatin1String("\"paramName\":\"Form9.dfm\"")));
  EXPECT_TRUE(renamePuts[2].contains(QLatin1String("\"paramName\":\"Form1\""))) << renamePuts[2].toStdString();
  // Its delete: asked, then the code row and the form text.
  EXPECT_EQ(question, QStringLiteral("Delete unit \"Form1\" from the project?"));
  EXPECT_TRUE(form1Gone);
  ASSERT_EQ(unitDeletes.size(), 2) << unitDeletes.join('\n').toStdString();
  EXPECT_TRUE(unitDeletes[0].contains(QLatin1String("\"paramName\":\"Form1\""))) << unitDeletes[0].toStdString();
  EXPECT_TRUE(unitDeletes[1].contains(QLatin1String("\"paramName\":\"Form1.dfm\""))) << unitDeletes[1].toStdString();
  const QStringList leaving = Toasts();
  EXPECT_TRUE(leaving.contains(QStringLiteral("All units saved."))) << leaving.join('|').toStdString();
  // This list still starts with the three PUTs of the failed rename, so the save on leaving is
  // looked for at its end.
  const QStringList saved = Requests(FCloud, QStringLiteral("PUT"), QStringLiteral("Params/Unit"));
  // last() needs a list that is not empty.
  ASSERT_FALSE(saved.isEmpty());
  EXPECT_TRUE(saved.last().contains(QLatin1String("\"paramName\":\"Unit2\""))) << saved.last().toStdString();
}

}  // namespace
