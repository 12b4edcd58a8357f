// The script base form and its classes: construction order and hook, geometry, the volume
// chrome, Run and RunModal, the back history, the status-bar style and the subclasses.
#include "components/forms/basis_form.h"
#include "components/forms/script_forms.h"
#include "components/forms/stand_ins.h"
#include "platform/kit/kitbutton.h"
#include "platform/component/weakref.h"
#include "platform/data/memtable.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/animation.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <gtest/gtest.h>

namespace {
// Builds script forms in code, drives them through their public calls and compares geometry,
// visibility, history and class contents with fixed values. The back history and the navigation
// stack are static and shared between forms, so the fixture empties both before and after a test.
// CreateNewOf builds a form without firing the creation hook, while CreateOf fires it, and a test
// picks the one whose effect it needs. The forms have no owner, so a test frees what it created,
// and freeing a form also takes it out of the back history.
struct Basis : ::testing::Test {
  void SetUp() override {
    TFrmQuorvelBasisForm::ClearHistoryForTesting();
    TQvFormNavigation::ClearForTesting();
  }
  void TearDown() override {
    // Hooks go first because a test's hook captures its locals by reference, and those are gone by
    // now. The queue is drained next, and the lists are cleared last so that a queued call cannot
    // leave a form in them for the next test.
    QvResetBridgeHooks();
    MainQueue::CheckSynchronize(0);
    TFrmQuorvelBasisForm::ClearHistoryForTesting();
    TQvFormNavigation::ClearForTesting();
  }
};

// Records what the hook saw when it was called.
struct HookProbe {
  // Counts calls for an object of any class; the flag below is set only for a Python form whose
  // pyOut already exists.
  int calls = 0;
  bool sawPython = false;
};

}  // namespace

TEST_F(Basis, CreateCallsTheHookOnceAfterInitializeFormAndCreateNewNever) {
  HookProbe probe;
  GComponentCreatedHook.Install(this, [&](TObject* o) {
    ++probe.calls;
    if (auto* p = dynamic_cast<TqvPythonForm*>(o)) probe.sawPython = p->pyOut != nullptr;
  });
  // Building through CreateNewOf must leave the counter at 0, so the single call counted after
  // CreateOf can only come from the second form.
  TqvPythonForm* a = TFrmQuorvelBasisForm::CreateNewOf<TqvPythonForm>(nullptr);
  EXPECT_EQ(probe.calls, 0);
  TqvPythonForm* b = TFrmQuorvelBasisForm::CreateOf<TqvPythonForm>(nullptr);
  EXPECT_EQ(probe.calls, 1);
  // pyOut belongs to the subclass, so seeing it from inside the hook proves that the hook runs
  // after the subclass has built its own components, not just after the base ones.
  EXPECT_TRUE(probe.sawPython);
  EXPECT_TRUE(b->Initialized());
  TObject::Free(a);
  TObject::Free(b);
}

TEST_F(Basis, BuildsTheFixedComponentsInOrder) {
  TFrmQuorvelBasisForm* f = TFrmQuorvelBasisForm::CreateNew(nullptr);
  // The list is compared as a whole, so adding, removing, renaming or reordering a component of
  // the base form changes the result. Code that walks Components by index depends on this order.
  const QStringList expected = {"FormWaiting", "FormOrientationSensor", "QvSafeAreaTopSpacer", "LytTopBar",
                                "BtnGoBack", "LblFormTitle", "BtnFormMenu", "FormActionList", "ShowShareSheet",
                                "AnAction", "TakePhotoFromCamera", "FormBindSourceDB", "FormBindingsList",
                                "StyleBook1", "FormPicture", "BtnFormPictureShare", "FormQvListView",
                                "BitmapAnimation1"};
  QStringList names;
  for (int i = 0; i < f->ComponentCount(); ++i) names << f->Components(i)->Name();
  EXPECT_EQ(names, expected);
  EXPECT_EQ(f->qvSenderRow, -1);
  EXPECT_EQ(f->qvSenderCol, -1);
  EXPECT_TRUE(f->qvCanClose);
  EXPECT_TRUE(f->qvTopBarVolume());
  EXPECT_EQ(f->BtnGoBack->ClassName(), QStringLiteral("TqvButton"));
  EXPECT_EQ(f->LytTopBar->ClassName(), QStringLiteral("TqvRectangle"));
  EXPECT_EQ(f->FormQvListView->ClassName(), QStringLiteral("TqvListView"));
  EXPECT_EQ(f->FormWaiting->Align(), TAlignLayout::Center);
  EXPECT_FALSE(f->FormWaiting->Active());
  EXPECT_FALSE(f->FormWaiting->Visible());
  EXPECT_FALSE(f->FormPicture->Visible());
  // Owned by the form, as the list above shows, but outside the visual tree until something gives
  // it a parent.
  EXPECT_EQ(f->BitmapAnimation1->Parent(), nullptr);
  EXPECT_NE(f->FormGridDefaultDrawCell(), nullptr);
  // Two reads must give the same pointer: the getter hands out one kept object instead of making a
  // new one per call.
  EXPECT_EQ(f->FormGridDefaultDrawCell(), f->FormGridDefaultDrawCell());
  TObject::Free(f);
}

TEST_F(Basis, ANewFormIs707By760CentredWithA52HighTopBar) {
  TFrmQuorvelBasisForm* f = TFrmQuorvelBasisForm::CreateNew(nullptr);
  f->qvShow();
  EXPECT_EQ(f->ClientWidth(), 707);
  EXPECT_EQ(f->ClientHeight(), 760);
  // The expected position assumes a 1280 by 1024 screen: (1280 - 707) / 2 = 286.5 and (1024 - 760)
  // / 2 = 132. The tolerance of 1 takes up the rounding of the odd width.
  EXPECT_NEAR(f->Left(), 286, 1);
  EXPECT_NEAR(f->Top(), 132, 1);
  EXPECT_EQ(f->LytTopBar->AbsoluteRect(), QRectF(0, 0, 707, 52));
  // The 38 high button is centred in the 52 high bar: 7 above, 38, 7 below.
  EXPECT_EQ(f->BtnGoBack->AbsoluteRect(), QRectF(0, 7, 52, 38));
  EXPECT_FALSE(f->FSafeAreaTopSpacer->Visible());
  EXPECT_EQ(f->FSafeAreaTopSpacer->Height(), 0);
  EXPECT_EQ(f->FSafeAreaTopSpacer->Fill()->Color(), 0xFF0F172Au);
  EXPECT_FALSE(f->BtnFormMenu->Visible());
  EXPECT_EQ(f->qvWidth(), 707);
  EXPECT_EQ(f->qvHeight(), 760);
  TObject::Free(f);
}

TEST_F(Basis, TurningTheTopBarOffLeavesOnlyTheBackButtonAndOnBringsItBack) {
  TFrmQuorvelBasisForm* f = TFrmQuorvelBasisForm::CreateNew(nullptr);
  // Turning the bar off collapses it to height 0 and moves the back button out to the form itself,
  // because a child of a hidden bar would vanish with it.
  f->SetqvTopBarVolume(false);
  EXPECT_FALSE(f->LytTopBar->Visible());
  EXPECT_EQ(f->LytTopBar->Height(), 0);
  EXPECT_FALSE(f->BtnFormMenu->Visible());
  EXPECT_FALSE(f->LblFormTitle->Visible());
  EXPECT_EQ(f->BtnGoBack->Parent(), f);
  EXPECT_TRUE(f->BtnGoBack->Visible());
  EXPECT_EQ(f->BtnGoBack->BoundsRect(), QRectF(8, 8, 52, 52));
  // The last child is painted over its siblings, so the floating button stays reachable above the
  // form's content.
  EXPECT_EQ(f->BtnGoBack->Index(), f->ChildrenCount() - 1);  // in front
  TQvFormChrome::PinFormChromeToTop(f);                       // keeps the volume chrome
  EXPECT_EQ(f->BtnGoBack->Parent(), f);
  f->SetqvTopBarVolume(true);
  EXPECT_TRUE(f->LytTopBar->Visible());
  // The menu button is now visible although a freshly shown form hides it, so switching off and on
  // does not return to the starting state.
  EXPECT_TRUE(f->BtnFormMenu->Visible());
  EXPECT_TRUE(f->LblFormTitle->Visible());
  EXPECT_EQ(f->BtnGoBack->Parent(), f->LytTopBar);
  EXPECT_EQ(f->LytTopBar->Height(), 52);
  EXPECT_EQ(f->BtnGoBack->Align(), TAlignLayout::MostLeft);
  TObject::Free(f);
}

TEST_F(Basis, SafeAreaInsetsShrinkTheUsableSizeButNeverBelowZero) {
  TFrmQuorvelBasisForm* f = TFrmQuorvelBasisForm::CreateNew(nullptr);
  int fired = 0;
  // The handler is a lambda without captures, so the counter travels through the data pointer and
  // must outlive the form's use of the event.
  f->OnSafeAreaChanged = TNotifyEvent::Make(&fired, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  f->SafeAreaInsetsChanged(TRectF(10, 20, 30, 40));
  EXPECT_EQ(fired, 1);
  // Left and right insets add up, 10 + 30 = 40, and so do top and bottom, 20 + 40 = 60.
  EXPECT_EQ(f->qvWidth(), 707 - 40);
  EXPECT_EQ(f->qvHeight(), 760 - 60);
  EXPECT_EQ(f->Padding()->Left(), 10);
  // The top inset lowers qvHeight but is not put into the padding, unlike the left and bottom
  // ones.
  EXPECT_EQ(f->Padding()->Top(), 0);
  EXPECT_EQ(f->Padding()->Bottom(), 40);
  // 500 + 500 = 1000 exceeds both 707 and 760, so the sizes would turn negative without the clamp
  // to 0.
  f->SafeAreaInsetsChanged(TRectF(500, 500, 500, 500));
  EXPECT_EQ(f->qvWidth(), 0);
  EXPECT_EQ(f->qvHeight(), 0);
  TObject::Free(f);
}

TEST_F(Basis, RunKeepsAMaximisedFormMaximised) {
  TqvForm* f = TFrmQuorvelBasisForm::CreateNewOf<TqvForm>(nullptr);
  // The state is set before Run, which must show the form without putting it back to normal size.
  f->SetWindowState(wsMaximized);
  f->Run();
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(f->WindowState(), wsMaximized);
  EXPECT_EQ(TFrmQuorvelBasisForm::History(), QList<TFrmQuorvelBasisForm*>{f});
  f->Run();
  EXPECT_EQ(TFrmQuorvelBasisForm::History().size(), 1);  // never twice in a row
  TObject::Free(f);
  EXPECT_TRUE(TFrmQuorvelBasisForm::History().isEmpty());  // the destructor removes it
}

TEST_F(Basis, BackGoesToThePreviousFormOfTheHistory) {
  TqvForm* a = TFrmQuorvelBasisForm::CreateNewOf<TqvForm>(nullptr);
  TqvForm* b = TFrmQuorvelBasisForm::CreateNewOf<TqvForm>(nullptr);
  a->qvShow();
  b->qvShow();
  // Hidden by hand, so that its being visible later can only be the work of the back click.
  a->Hide();
  // The history is a, b at this point. Back hides b, drops it from the end and shows a, which
  // leaves a alone.
  b->BtnGoBack->Click();
  EXPECT_FALSE(b->Visible());
  EXPECT_TRUE(a->Visible());
  EXPECT_EQ(TFrmQuorvelBasisForm::History(), QList<TFrmQuorvelBasisForm*>{a});
  a->BtnGoBack->Click();  // only this form: it leaves the list, nothing else happens
  EXPECT_TRUE(a->Visible());
  EXPECT_TRUE(TFrmQuorvelBasisForm::History().isEmpty());
  a->BtnGoBack->Click();  // empty list: nothing
  EXPECT_TRUE(a->Visible());
  TObject::Free(a);
  TObject::Free(b);
}

TEST_F(Basis, BackOnAModalRunClosesItEvenWithOtherFormsInTheHistory) {
  TqvForm* other = TFrmQuorvelBasisForm::CreateNewOf<TqvForm>(nullptr);
  // Puts another form into the history, so an ordinary back step would have somewhere to go. The
  // modal run must close instead.
  other->qvShow();
  TqvForm* f = TFrmQuorvelBasisForm::CreateNewOf<TqvForm>(nullptr);
  f->SetWindowState(wsMaximized);
  // The queued calls hold a weak reference because they run later and must do nothing if the form
  // no longer exists.
  TWeakRef<TqvForm> ref(f);
  bool wasModal = false;
  TWindowState stateInside = wsNormal;
  // RunModal blocks, so the inspection has to be queued beforehand. This outer call therefore
  // stands ahead of the step RunModal queues, and only the inner one, queued from within it, lands
  // behind that step.
  MainQueue::ForceQueue([&, ref] {
    // Runs after the window-state step queued by RunModal.
    MainQueue::ForceQueue([&, ref] {
      if (TqvForm* g = ref.Get()) {
        wasModal = g->IsModal();
        stateInside = g->WindowState();
        g->BtnGoBack->Click();
      }
    });
  });
  // Returns once the queued click has closed the form. Without that click the test would hang
  // here.
  f->RunModal();
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(stateInside, wsMaximized);
  // Stays true after the form has closed, so it tells how the form was run and not whether it is
  // still modal.
  EXPECT_TRUE(f->IsModalRun());
  EXPECT_FALSE(f->Visible());
  EXPECT_TRUE(other->Visible());
  TObject::Free(f);
  TObject::Free(other);
}

TEST_F(Basis, TheStatusBarStyleIsStoredAsGivenAndReadTrimmed) {
  TFrmQuorvelBasisForm* f = TFrmQuorvelBasisForm::CreateNew(nullptr);
  f->SetqvStatusBarStyle(QStringLiteral(" Dark "));
  EXPECT_EQ(f->qvStatusBarStyle(), QStringLiteral(" Dark "));
  // The effective value is trimmed and put in lower case, so " Dark " becomes "dark". A name it
  // does not know, such as "sepia", gives an empty string, while the stored text stays as given.
  EXPECT_EQ(f->EffectiveStatusBarStyle(), QStringLiteral("dark"));
  f->SetqvStatusBarStyle(QStringLiteral("sepia"));
  EXPECT_EQ(f->EffectiveStatusBarStyle(), QString());
  TObject::Free(f);
}

TEST_F(Basis, CaptionFindAndTheSensorChoice) {
  TFrmQuorvelBasisForm* f = TFrmQuorvelBasisForm::CreateNew(nullptr);
  f->qvSetCaption(QStringLiteral("Başlık"));
  // One call sets both the window caption and the label in the top bar.
  EXPECT_EQ(f->Caption(), QStringLiteral("Başlık"));
  EXPECT_EQ(f->LblFormTitle->Text(), QStringLiteral("Başlık"));
  EXPECT_EQ(f->qvFindComponent(QStringLiteral("BtnGoBack")), f->BtnGoBack);
  EXPECT_EQ(f->qvFindComponent(QStringLiteral("Nope")), nullptr);
  // Candidate 0 offers tilt but has a false flag, and candidate 1 has a true flag but only a
  // heading, so the default type settles on index 2. Compass2D settles on index 1 instead, and an
  // empty list gives -1.
  const QList<TQvSensorCandidate> sensors = {{false, {"TiltX"}}, {true, {"HeadingX"}}, {true, {"TiltX", "TiltY"}}};
  EXPECT_EQ(f->ChooseOrientationSensor(sensors), 2);
  f->SetFormOrientationSensorType(TOrientationSensorType::Compass2D);
  EXPECT_EQ(f->ChooseOrientationSensor(sensors), 1);
  EXPECT_EQ(f->ChooseOrientationSensor({}), -1);
  TObject::Free(f);
}

TEST_F(Basis, TheSubclassesAddTheirComponents) {
  TqvStyleForm* style = TFrmQuorvelBasisForm::CreateNewOf<TqvStyleForm>(nullptr);
  EXPECT_EQ(style->Width(), 355);
  ASSERT_TRUE(style->DarkSB && style->LightSB);
  EXPECT_EQ(style->DarkSB->FileName(), QString());
  // Creating the two style books selects neither; the form has no style until qvSetStyle is
  // called.
  EXPECT_EQ(style->StyleBook(), nullptr);
  style->qvSetStyle(style->DarkSB);
  EXPECT_EQ(style->StyleBook(), style->DarkSB);
  TObject::Free(style);

  TqvSyntaxForm* syntax = TFrmQuorvelBasisForm::CreateNewOf<TqvSyntaxForm>(nullptr);
  EXPECT_EQ(syntax->CmbLanguage->Items()->Count(), 2);
  EXPECT_EQ(syntax->CmbLanguage->Items()->Strings(0), QStringLiteral("Pascal"));
  EXPECT_EQ(syntax->CmbLanguage->Items()->Strings(1), QStringLiteral("Basic"));
  EXPECT_EQ(syntax->CmbLanguage->Parent(), syntax->QvProPanel1);
  EXPECT_EQ(syntax->SyntaxMemo->Parent(), syntax->MemoLyt);
  EXPECT_FALSE(syntax->AndroidMemo->Visible());
  const int btn = syntax->QvProPanel1->Index();
  EXPECT_GE(btn, 0);
  TObject::Free(syntax);

  TqvPythonForm* py = TFrmQuorvelBasisForm::CreateNewOf<TqvPythonForm>(nullptr);
  // An empty script returns at once and adds no line to pyOut.
  EXPECT_EQ(py->ExecPyScript(QString()), QString());
  EXPECT_EQ(py->pyOut->Lines()->Count(), 0);
  EXPECT_EQ(py->ExecPyScript(QStringLiteral("print(1)")), QString());
  // The line added is the script's source text, not the 1 that running it would print.
  EXPECT_EQ(py->pyOut->Lines()->Strings(0), QStringLiteral("print(1)"));
  TObject::Free(py);
}

TEST_F(Basis, TheNineClassesAreRegisteredAndBuildThroughTheirFactory) {
  for (const char* name : {"TFrmQuorvelBasisForm", "TFrmQuorvelBasisGuide", "TqvForm", "TqvGuideForm", "TqvStyleForm",
                           "TqvSyntaxForm", "TqvPythonForm", "TqvDrawForm"}) {
    const TClassInfo* cls = FindClass(QString::fromLatin1(name));
    ASSERT_TRUE(cls) << name;
    // The factory must go through the full creation, because a form made from its class name alone
    // has to come out initialised, just like one from CreateOf.
    TObject* o = cls->CreateInstance(nullptr);
    auto* f = dynamic_cast<TFrmQuorvelBasisForm*>(o);
    ASSERT_TRUE(f) << name;
    EXPECT_TRUE(f->Initialized()) << name;
    EXPECT_EQ(f->ClassName(), QString::fromLatin1(name));
    TObject::Free(o);
  }
}

TEST_F(Basis, TheGuideListsTheFirstFieldAndReturnsThePickToTheEdit) {
  TFDMemTable table;
  // The field definition has to be in place before CreateDataSet, which builds the table's fields
  // from it.
  table.FieldDefs()->Add(QStringLiteral("Name"), ftWideString, 20);
  table.CreateDataSet();
  for (const char* n : {"Ankara", "İzmir"}) {
    table.Append();
    table.Fields(0)->SetAsString(QString::fromUtf8(n));
    table.Post();
  }
  TqvGuideForm* g = TFrmQuorvelBasisForm::CreateNewOf<TqvGuideForm>(nullptr);
  TqvForm* previous = TFrmQuorvelBasisForm::CreateNewOf<TqvForm>(nullptr);
  // Gives the guide a form to return to. This navigation stack is separate from the back history,
  // and CallGuide pushes the guide on top of it.
  TQvFormNavigation::PushFormNavHistory(previous);
  g->CallGuide(&table);
  EXPECT_TRUE(g->Visible());
  ASSERT_EQ(g->FormQvListView->ItemCount(), 2);
  EXPECT_EQ(g->FormQvListView->Item(1)->Text(), QString::fromUtf8("İzmir"));
  EXPECT_EQ(g->FormQvListView->Align(), TAlignLayout::Client);
  EXPECT_TRUE(g->FormQvListView->Visible());
  EXPECT_EQ(TQvFormNavigation::Stack().last(), g);
  TWeakRef<TqvGuideForm> ref(g);
  // Selects the second row first, so that the list's index and the clicked item agree when the
  // handler runs.
  g->FormQvListView->SetItemIndex(1);
  g->FormQvListView->ClickItem(g->FormQvListView->Item(1));
  // The pick pops the guide from the stack and shows the form below it.
  EXPECT_EQ(TQvFormNavigation::Stack(), QList<TForm*>{previous});
  EXPECT_TRUE(previous->Visible());
  // Closing may already have destroyed the guide, so it is freed only if the weak reference still
  // finds it.
  if (ref.Get()) TObject::Free(g);
  TObject::Free(previous);

  TqvGuideForm* empty = TFrmQuorvelBasisForm::CreateNewOf<TqvGuideForm>(nullptr);
  // A null dataset is accepted and leaves an empty list.
  empty->CallGuide(nullptr);
  EXPECT_EQ(empty->FormQvListView->ItemCount(), 0);
  TObject::Free(empty);
}
