// The IDE's small dialogs through IDEDialogs: the real forms driven by keystrokes queued before
// the modal run (ShowModal pumps the queue), and a test answerer that needs no window.

#include "ide/workbench/kit/dlgfind.h"
#include "ide/workbench/kit/dlgnewunit.h"
#include "ide/workbench/kit/idedialogs.h"
#include "ide/workbench/kit/themepaint.h"

#include "ide/model/document.h"
#include "ide/model/project.h"
#include "kit_test_util.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Sends the key press straight to the widget and returns after it is handled, so the next line of
// a driver sees the effect. No release is sent.
void Press(QWidget* w, int key, const QString& text = QString()) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &e);
}

void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    const QChar u = c.toUpper();
    // Letters get their Qt key code, for example 'c' gives Key_A + 2, which is Key_C. Characters
    // other than letters A to Z and the space get code 0 and are carried by the event's text
    // alone.
    const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : (u >= QLatin1Char('A') && u <= QLatin1Char('Z')) ? Qt::Key_A + (u.unicode() - 'A') : 0;
    Press(w, key, QString(c));
  }
}

// Runs a real modal dialog from a test. Drive must be called before the IDEDialogs call, because
// that call does not return until the dialog closes; the queued driver then works inside it. Data
// is declared first, so it is set up before the owner form and destroyed after it. TearDown fails
// a test whose driver never ran or whose dialog had to be closed by the watchdog.
struct DialogFixture : ::testing::Test {
  TKitTestData Data;
  TForm Owner;
  TIDETheme Theme;
  bool Driven = false;
  bool WatchdogFired = false;

  template <class T>
  T* Find() {
    // Searches from the end, so the component added last is found first; null when the owner has
    // no T.
    for (int i = Owner.ComponentCount() - 1; i >= 0; --i)
      if (auto* d = dynamic_cast<T*>(Owner.Components(i))) return d;
    return nullptr;
  }
  // Queues the driver of the next modal form, and behind it a watchdog that closes a form the
  // driver left open, so that a failing test cannot hang.
  template <class T>
  void Drive(std::function<void(T*)> driver) {
    MainQueue::ForceQueue([this, driver] {
      // Looked up when the driver runs, since the dialog does not exist yet when Drive is called.
      T* dlg = Find<T>();
      // A failed ASSERT leaves just this lambda. Driven is set after it, so a missing dialog does
      // not count as driven.
      ASSERT_NE(dlg, nullptr);
      Driven = true;
      driver(dlg);
    });
    MainQueue::ForceQueue([this] {
      // Does nothing when the driver has already set a result or the dialog is gone.
      if (T* dlg = Find<T>(); dlg && dlg->IsModal() && dlg->ModalResult() == mrNone) {
        WatchdogFired = true;
        dlg->SetModalResult(mrCancel);
      }
    });
  }
  void TearDown() override {
    EXPECT_TRUE(Driven);
    EXPECT_FALSE(WatchdogFired);
    // Runs what is still queued while the fixture exists, because the queued lambdas hold a
    // pointer to it.
    MainQueue::CheckSynchronize(0);
  }
};

// One run covers both paths: a name of blanks is refused and the dialog goes on, then a padded
// name is accepted without its spaces.
TEST_F(DialogFixture, NewUnitTrimsTheNameAndTakesTheKindBlankStaysOpen) {
  Drive<TFrmIDENewUnit>([](TFrmIDENewUnit* d) {
    EXPECT_EQ(d->Caption(), QStringLiteral("New unit"));
    EXPECT_EQ(d->ClientHeight(), 210);
    QLineEdit* e = d->EdtName->LineEdit();
    // Typed as real key events, so the dialog's own input handling takes part.
    Type(e, QStringLiteral("   "));
    Press(e, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(d->ModalResult(), mrNone);  // blank: still open
    e->clear();
    Type(e, QStringLiteral("  Foo  "));
    d->RadioForm->Click();
    Press(e, Qt::Key_Return, QStringLiteral("\r"));
  });
  // Returns after the driver's last Return key; the expectations inside the driver have run by
  // then.
  const auto answer = IDEDialogs::AskNewUnit(&Owner, &Theme);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Name, QStringLiteral("Foo"));
  EXPECT_EQ(answer->Kind, ukForm);
  EXPECT_EQ(Find<TFrmIDENewUnit>(), nullptr);  // freed after the run
}

TEST_F(DialogFixture, NewUnitKindsAndEscCancels) {
  struct Case {
    int Radio;  // 0 code (default), 1 class
    TIDEUnitKind Kind;
  };
  for (Case c : {Case{0, ukCode}, Case{1, ukClass}}) {
    Drive<TFrmIDENewUnit>([c](TFrmIDENewUnit* d) {
      // Case 0 clicks nothing and so checks that code is the preselected kind.
      if (c.Radio == 1) d->RadioClass->Click();
      Type(d->EdtName->LineEdit(), QStringLiteral("Unit"));
      Press(d->EdtName->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
    });
    const auto answer = IDEDialogs::AskNewUnit(&Owner, &Theme);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Kind, c.Kind);
  }
  Drive<TFrmIDENewUnit>([](TFrmIDENewUnit* d) {
    // A valid name is typed first, so the empty answer is due to Esc and not to a blank name.
    Type(d->EdtName->LineEdit(), QStringLiteral("Unit"));
    Press(d->EdtName->LineEdit(), Qt::Key_Escape, QStringLiteral("\x1b"));
  });
  EXPECT_FALSE(IDEDialogs::AskNewUnit(&Owner, &Theme).has_value());
}

// Renaming uses the same form class as a new unit, with the kind choices hidden, a lower window
// and the old name filled in.
TEST_F(DialogFixture, RenameShowsNoKindsIs118HighAndStartsWithTheName) {
  Drive<TFrmIDENewUnit>([](TFrmIDENewUnit* d) {
    EXPECT_EQ(d->Caption(), QStringLiteral("Rename unit"));
    EXPECT_EQ(d->ClientHeight(), 118);
    EXPECT_FALSE(d->RadioCode->Visible());
    EXPECT_EQ(d->EdtName->Text(), QStringLiteral("Old"));
    // The buttons sit in the bottom bar: Cancel at the right end, OK beside it.
    EXPECT_EQ(d->BtnCancel->Width(), 84);
    // With a width of 84 and a gap of 8 at the right edge, Cancel starts at 320 - 8 - 84 = 228.
    EXPECT_EQ(d->BtnCancel->Position()->X() + d->BtnCancel->Width() + 8, 320);
    // OK is 84 wide and 4 + 4 lies between the two, so it starts at 228 - 92 = 136.
    EXPECT_EQ(d->BtnOK->Position()->X() + 84 + 4 + 4, d->BtnCancel->Position()->X());
    // Replaces the whole text, so the answer must be the new name and not the old one with
    // additions.
    d->EdtName->SetText(QStringLiteral("Newer"));
    d->BtnOK->Click();
  });
  EXPECT_EQ(IDEDialogs::AskRenameUnit(&Owner, &Theme, QStringLiteral("Old")), std::optional<QString>(QStringLiteral("Newer")));
}

// Options act at once while the dialog is open: each choice goes into the theme and fires its
// event. Closing with Esc therefore counts as OK, as there are no pending values to throw away.
TEST_F(DialogFixture, OptionsBindLiveChangesAndEscGivesOk) {
  // 15 is not offered in the list, so the box must show 16.
  Theme.SetEditorFontSize(15);
  Theme.SetTabSize(4);
  int themeChanged = 0, autosaveChanged = 0;
  TIDEOptionsRequest request;
  request.Theme = &Theme;
  // 45 seconds has no entry either and is shown as 1 min.
  request.AutosaveSeconds = 45;
  // An event carries one data pointer, so both counters are reached through this struct. It must
  // live until ShowOptions returns.
  struct Counts {
    int* Theme;
    int* Autosave;
  } counts{&themeChanged, &autosaveChanged};
  request.OnThemeChanged = TNotifyEvent::Make(&counts, [](void* d, TObject*) { ++*static_cast<Counts*>(d)->Theme; });
  request.OnAutosaveChanged = TNotifyEvent::Make(&counts, [](void* d, TObject*) { ++*static_cast<Counts*>(d)->Autosave; });
  Drive<TFrmIDEOptions>([&](TFrmIDEOptions* d) {
    EXPECT_EQ(d->ComboFontSize->Selected(), QStringLiteral("16"));
    EXPECT_EQ(d->ComboTabSize->Selected(), QStringLiteral("4"));
    EXPECT_EQ(d->ComboAutosave->Selected(), QStringLiteral("1 min"));
    EXPECT_EQ(d->ComboTheme->Selected(), QStringLiteral("Light"));
    // Filling the boxes from the theme must not look like a choice made by the user.
    EXPECT_EQ(themeChanged, 0);
    d->ComboTheme->SetItemIndex(1);
    EXPECT_TRUE(Theme.DarkMode());
    EXPECT_EQ(themeChanged, 1);
    EXPECT_EQ(d->Fill()->Color(), 0xFF0A0E14u);  // repainted at once
    EXPECT_EQ(d->RectBg->Fill()->Color(), 0xFF141A24u);
    // Entry 3 is 2 min, which comes back below as 120 seconds.
    d->ComboAutosave->SetItemIndex(3);
    EXPECT_EQ(autosaveChanged, 1);
    Press(d->Peer(), Qt::Key_Escape, QStringLiteral("\x1b"));
    // When the key event sent to the window has not closed the dialog, Esc is handed to its key
    // routing directly.
    if (d->ModalResult() == mrNone) {
      quint16 key = VirtualKeys::vkEscape;
      QChar ch;
      d->RouteKeyDown(d, key, ch, {});
    }
    EXPECT_EQ(d->ModalResult(), mrOk);
  });
  IDEDialogs::ShowOptions(&Owner, request);
  // The request is also the way back: ShowOptions writes the chosen interval into it.
  EXPECT_EQ(request.AutosaveSeconds, 120);
  EXPECT_TRUE(Theme.DarkMode());  // kept: there is nothing to undo
}

// Checks the forms without showing them: sizes and positions, tab order, texts, button colours in
// the dark theme and the change to Turkish. The numbers are the layout itself, so a deliberate
// change of the design has to be made here too.
TEST(DialogLayoutTest, ControlBoxesTabOrdersAndTexts) {
  TKitTestData data;
  TFrmIDENewUnit nu;
  EXPECT_EQ(nu.ClientWidth(), 320);
  EXPECT_EQ(nu.ClientHeight(), 210);
  EXPECT_EQ(nu.EdtName->BoundsRect(), QRectF(16, 40, 288, 22));
  EXPECT_EQ(nu.LblName->BoundsRect(), QRectF(16, 16, 120, 17));
  EXPECT_EQ(nu.RadioForm->BoundsRect(), QRectF(16, 130, 280, 19));
  EXPECT_EQ(nu.EdtName->TabOrder(), 0);
  EXPECT_EQ(nu.RadioClass->Tag(), 3);
  EXPECT_EQ(nu.RadioForm->Tag(), 2);
  // Code is preselected, the same default that the kind test relies on.
  EXPECT_TRUE(nu.RadioCode->IsChecked());
  EXPECT_EQ(nu.RadioCode->Text(), QStringLiteral("Quorvel Code"));
  TFrmIDEOptions op;
  EXPECT_EQ(op.ClientWidth(), 320);
  EXPECT_EQ(op.ClientHeight(), 220);
  EXPECT_EQ(op.ComboAutosave->BoundsRect(), QRectF(190, 128, 110, 22));
  // Its right edge is 216 + 84 = 300, in line with the boxes above it at 190 + 110.
  EXPECT_EQ(op.BtnClose->BoundsRect(), QRectF(216, 174, 84, 30));
  EXPECT_EQ(op.ComboTabSize->Count(), 8);
  EXPECT_EQ(op.ComboFontSize->Items()->Strings(5), QStringLiteral("16"));
  TFrmIDEFindInFiles ff;
  EXPECT_EQ(ff.EdtFind->BoundsRect(), QRectF(16, 36, 408, 26));
  EXPECT_EQ(ff.RadioCurrent->BoundsRect(), QRectF(16, 226, 400, 22));
  EXPECT_EQ(ff.BtnFind->Width(), 80);
  // A right gap of 12 in a client width of 440 puts Cancel at 440 - 12 - 80 = 348.
  EXPECT_EQ(ff.BtnCancel->Position()->X() + 80 + 12, 440);
  EXPECT_EQ(ff.Caption(), QStringLiteral("Find in Files"));
  // The dialogs' buttons are pack buttons in the theme's colours: primary OK, Find and
  // Close, neutral Cancel; none takes the focus.
  TIDETheme dark;
  dark.SetDarkMode(true);
  nu.ApplyTheme(&dark);
  ff.ApplyTheme(&dark);
  // The options form gets its theme through BindTheme, as it also edits that theme; the other two
  // are just painted with ApplyTheme.
  op.BindTheme(&dark);
  for (TKitButton* b : {nu.BtnOK, ff.BtnFind, op.BtnClose}) {
    EXPECT_EQ(b->CurrentFill(), dark.Accent());
    EXPECT_EQ(b->CurrentFontColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(b->CanFocus());
  }
  for (TKitButton* b : {nu.BtnCancel, ff.BtnCancel}) {
    EXPECT_EQ(b->CurrentFill(), dark.Panel());
    EXPECT_EQ(b->CurrentFontColor(), dark.Text());
  }
  TFrmIDESearchUnits su;
  EXPECT_EQ(su.ClientWidth(), 520);
  // 12 at each side of the 520 wide form leaves 496 for the box.
  EXPECT_EQ(su.EdtSearch->BoundsRect(), QRectF(12, 12, 520 - 24, 28));
  EXPECT_EQ(su.EdtSearch->TextPrompt(), QStringLiteral("Search"));
  data.SetLanguage(QStringLiteral("tr"));
  // ApplyStrings reads the texts again after the language change, so a form already built can be
  // relabelled.
  su.ApplyStrings();
  EXPECT_EQ(su.Caption(), QStringLiteral("Birim ara"));
  EXPECT_EQ(su.BtnCancel->Text(), QStringLiteral("İptal"));
}

// The host repaints its pages from OnThemeChanged while the dialog is open.
TEST_F(DialogFixture, OptionsRepaintAPageLive) {
  TForm page;
  page.SetBounds(0, 0, 100, 100);
  // Painted light first, so the dark pixel at the end can come from nothing but the handler.
  PaintForm(&Theme, &page);
  page.Show();
  EXPECT_TRUE(NearColor(page.MakeScreenshot().pixel(50, 50), 0xFFF4F6F8));
  // Gives the handler the page, the theme and a counter through its single data pointer.
  struct Host {
    TForm* Page;
    TIDETheme* Theme;
    int Fired = 0;
  } host{&page, &Theme};
  TIDEOptionsRequest request;
  request.Theme = &Theme;
  request.OnThemeChanged = TNotifyEvent::Make(&host, [](void* d, TObject*) {
    auto* h = static_cast<Host*>(d);
    ++h->Fired;
    PaintForm(h->Theme, h->Page);
  });
  Drive<TFrmIDEOptions>([](TFrmIDEOptions* d) {
    d->ComboTheme->SetItemIndex(1);
    d->BtnClose->Click();
  });
  IDEDialogs::ShowOptions(&Owner, request);
  // One choice gives one event; closing the dialog afterwards must not add a second.
  EXPECT_EQ(host.Fired, 1);
  EXPECT_TRUE(NearColor(page.MakeScreenshot().pixel(50, 50), 0xFF0A0E14));
}

// Covers how stored values are matched to the entries on offer, and that binding or relabelling
// the dialog fires no change event.
TEST(OptionsDialogTest, BindingAndAutosaveTables) {
  TKitTestData data;
  struct Case {
    int Font;
    const char* Shown;
  };
  // 13 is offered as it stands; the other three are not and take another entry: 15 becomes 16, 20
  // becomes 18 and 9 becomes 10.
  for (Case c : {Case{15, "16"}, Case{20, "18"}, Case{9, "10"}, Case{13, "13"}}) {
    TIDETheme theme;
    theme.SetEditorFontSize(c.Font);
    TFrmIDEOptions dlg;
    dlg.BindTheme(&theme);
    EXPECT_EQ(dlg.ComboFontSize->Selected(), QString::fromLatin1(c.Shown)) << c.Font;
  }
  struct Auto {
    int Seconds;
    const char* Shown;
  };
  TFrmIDEOptions dlg;
  // The order matters: 30 seconds comes last and stays selected, and the Turkish check below
  // expects that entry as "30 sn".
  for (Auto a : {Auto{45, "1 min"}, Auto{300, "2 min"}, Auto{0, "Off"}, Auto{30, "30 sec"}}) {
    dlg.SetAutosaveSeconds(a.Seconds);
    EXPECT_EQ(dlg.ComboAutosave->Selected(), QString::fromLatin1(a.Shown)) << a.Seconds;
  }
  // Binding a dark theme selects Dark and fires nothing.
  TIDETheme dark;
  dark.SetDarkMode(true);
  int fired = 0;
  // Attached before the bind, so an event fired by filling the boxes would be counted.
  dlg.OnThemeChanged = TNotifyEvent::Make(&fired, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  dlg.BindTheme(&dark);
  EXPECT_EQ(dlg.ComboTheme->ItemIndex(), 1);
  EXPECT_EQ(fired, 0);
  // Turkish texts keep the chosen entries.
  data.SetLanguage(QStringLiteral("tr"));
  dlg.ApplyStrings();
  EXPECT_EQ(dlg.ComboTheme->Selected(), QStringLiteral("Koyu"));
  EXPECT_EQ(dlg.ComboAutosave->Selected(), QStringLiteral("30 sn"));
  EXPECT_EQ(fired, 0);
}

TEST_F(DialogFixture, FindInFilesResultsBlankStaysOpenCloseButtonIsNotOk) {
  Drive<TFrmIDEFindInFiles>([](TFrmIDEFindInFiles* d) {
    // The text handed to AskFindInFiles is already in the box, so Return alone would start a
    // search for it.
    EXPECT_EQ(d->EdtFind->Text(), QStringLiteral("needle"));
    EXPECT_EQ(d->ClientWidth(), 440);
    EXPECT_EQ(d->ClientHeight(), 300);
    // The whole project is the default scope; the driver picks open files so that the answer
    // differs from it.
    EXPECT_TRUE(d->RadioProject->IsChecked());
    d->ChkCase->Click();
    d->RadioOpen->Click();
    Press(d->EdtFind->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
  });
  const auto answer = IDEDialogs::AskFindInFiles(&Owner, &Theme, QStringLiteral("needle"));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Text, QStringLiteral("needle"));
  EXPECT_TRUE(answer->CaseSensitive);
  EXPECT_FALSE(answer->WholeWords);
  EXPECT_EQ(answer->Scope, ffsOpenFiles);

  Drive<TFrmIDEFindInFiles>([](TFrmIDEFindInFiles* d) {
    d->EdtFind->SetText(QStringLiteral("   "));
    // Blanks are no search text: the button leaves the dialog open and IsOK false.
    d->BtnFind->Click();
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_FALSE(d->IsOK);
    d->Close();  // the window's close button
  });
  // Closing the window gives no answer, the same as cancelling.
  EXPECT_FALSE(IDEDialogs::AskFindInFiles(&Owner, &Theme, QString()).has_value());
}

// Adds a project of five units to the dialog fixture. The dialog answers with a document index, so
// the order matters: MAIN is 0, Form1 1, Helper 2, Orders 3 and Tools 4.
struct UnitSearchFixture : DialogFixture {
  TIDEProject Project;
  void SetUp() override {
    const std::pair<const char*, TIDEUnitKind> units[] = {
        {"MAIN", ukCode}, {"Form1", ukForm}, {"Helper", ukClass}, {"Orders", ukForm}, {"Tools", ukClass}};
    for (auto [name, kind] : units) {
      TIDEDocument* d = Project.AddDocument();
      d->Name = QString::fromLatin1(name);
      d->Kind = kind;
    }
  }
  // The list's texts in their shown order, each a name with its kind, such as "MAIN (Code)".
  static QStringList Items(TFrmIDESearchUnits* d) {
    QStringList l;
    for (int i = 0; i < d->LstUnits->Count(); ++i) l << d->LstUnits->ListItems(i)->Text();
    return l;
  }
};

// Walks through one session: the full list with the active unit selected, a filter by kind, a
// filter with no result, and the way back to the full list, where a unit is chosen.
TEST_F(UnitSearchFixture, ListsFiltersHighlightsAndAccepts) {
  Drive<TFrmIDESearchUnits>([](TFrmIDESearchUnits* d) {
    EXPECT_EQ(Items(d).size(), 5);
    EXPECT_EQ(Items(d).first(), QStringLiteral("MAIN (Code)"));
    EXPECT_EQ(d->SelectedDocIndex(), 3);  // the active unit
    QLineEdit* e = d->EdtSearch->LineEdit();
    // No unit has this in its name; it matches the kind shown in brackets, so the filter looks at
    // the whole item text.
    Type(e, QStringLiteral("class"));
    EXPECT_EQ(Items(d), (QStringList{"Helper (Class)", "Tools (Class)"}));
    EXPECT_EQ(d->SelectedDocIndex(), 2);  // the active one is not listed: the first
    e->clear();
    Type(e, QStringLiteral("zzz"));
    EXPECT_TRUE(Items(d).isEmpty());
    // With an empty list there is nothing to accept, so OK is disabled as well.
    EXPECT_FALSE(d->BtnOK->Enabled());
    Press(e, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(d->ModalResult(), mrNone);  // nothing highlighted: Enter does nothing
    e->clear();
    // Down in the search box moves the focus to the list, so a unit can be picked without the
    // mouse.
    Press(e, Qt::Key_Down);
    EXPECT_EQ(d->ActiveControl(), d->LstUnits);
    EXPECT_TRUE(d->BtnOK->Enabled());
    // The filter has been cleared, so list position 4 is also document 4.
    d->LstUnits->SetItemIndex(4);
    d->AcceptSelection();
  });
  EXPECT_EQ(IDEDialogs::AskUnit(&Owner, &Theme, &Project, 3), std::optional<int>(4));
}

TEST_F(UnitSearchFixture, LowerCaseFindsUpperCaseUnderATurkishInterface) {
  Data.SetLanguage(QStringLiteral("tr"));
  Drive<TFrmIDESearchUnits>([](TFrmIDESearchUnits* d) {
    Type(d->EdtSearch->LineEdit(), QStringLiteral("main"));
    EXPECT_EQ(Items(d), (QStringList{"MAIN (Code)"}));
    Press(d->EdtSearch->LineEdit(), Qt::Key_Escape, QStringLiteral("\x1b"));
  });
  // -1 stands for no active unit. Esc gives no answer although the filter has found one.
  EXPECT_FALSE(IDEDialogs::AskUnit(&Owner, &Theme, &Project, -1).has_value());
}

// A test answerer answers at once, with no window.
class TFixedAnswers : public TIDEDialogAnswerer {
public:
  std::optional<TIDENewUnitAnswer> AskNewUnit(TComponent*, TIDETheme*) override { return TIDENewUnitAnswer{"X", ukClass}; }
  std::optional<QString> AskRenameUnit(TComponent*, TIDETheme*, const QString&) override { return std::nullopt; }
  // The request comes by reference, so the new interval reaches the caller in the same way as from
  // the real dialog.
  void ShowOptions(TComponent*, TIDEOptionsRequest& r) override { r.AutosaveSeconds = 30; }
  std::optional<TIDEFindInFilesAnswer> AskFindInFiles(TComponent*, TIDETheme*, const QString& s) override {
    return TIDEFindInFilesAnswer{s, true, true, ffsCurrentFile};
  }
  // Returns the active index it was given, which lets the test see that the argument arrives
  // unchanged.
  std::optional<int> AskUnit(TComponent*, TIDETheme*, TIDEProject*, int a) override { return a; }
};

// Null owner, theme and project are fine here because TFixedAnswers does not look at them.
TEST(IDEDialogsTest, AnInstalledAnswererNeedsNoWindow) {
  TFixedAnswers answers;
  // The earlier answerer is kept and put back at the end. The installed one is a local object, so
  // leaving it in place would give later tests a dangling pointer.
  TIDEDialogAnswerer* previous = IDEDialogs::SetAnswerer(&answers);
  EXPECT_EQ(IDEDialogs::AskNewUnit(nullptr, nullptr)->Kind, ukClass);
  EXPECT_FALSE(IDEDialogs::AskRenameUnit(nullptr, nullptr, QStringLiteral("A")).has_value());
  TIDEOptionsRequest r;
  IDEDialogs::ShowOptions(nullptr, r);
  EXPECT_EQ(r.AutosaveSeconds, 30);
  EXPECT_EQ(IDEDialogs::AskFindInFiles(nullptr, nullptr, QStringLiteral("q"))->Scope, ffsCurrentFile);
  // 7 goes in as the active unit and must come back as the answer.
  EXPECT_EQ(IDEDialogs::AskUnit(nullptr, nullptr, nullptr, 7), std::optional<int>(7));
  IDEDialogs::SetAnswerer(previous);
  EXPECT_NE(IDEDialogs::Answerer(), &answers);
}

}  // namespace
