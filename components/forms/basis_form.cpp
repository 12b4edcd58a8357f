/*
 * Base form that builds a fixed set of child components, lays out a top bar and moves between
 * forms with a back button. BuildFixedComponents creates the parts and ends by calling
 * InitializeForm. The top bar has two layouts chosen by FTopBarVolume: the full bar, or a lone
 * back button floating over the content. Changes to that flag or to the safe-area insets lead back
 * to LayoutTopBar. All forms share one history list, which Run and qvShow extend and the back
 * button shortens. The tables at the end expose the members by name at run time.
 */
#include "components/forms/basis_form.h"

#include "components/forms/stand_ins.h"
#include "platform/kit/kitbutton.h"
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/animation.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <algorithm>

namespace {
// Created on first use and shared by all forms. The pointers do not own their forms, so a form has
// to take itself out when it is destroyed.
QList<TFrmQuorvelBasisForm*>& HistoryList() {
  static QList<TFrmQuorvelBasisForm*> list;
  return list;
}
}  // namespace

void TQVGridDefaultDrawCell::Assign(const TPersistent* source) {
  // A source of another class, or null, fails the cast and is left to the base class.
  if (auto* s = dynamic_cast<const TQVGridDefaultDrawCell*>(source)) {
    FColorControlCellValue = s->FColorControlCellValue;
    FColorControlColID = s->FColorControlColID;
    FUseDefaultDrawCell = s->FUseDefaultDrawCell;
    return;
  }
  TPersistent::Assign(source);
}

TFrmQuorvelBasisForm::TFrmQuorvelBasisForm(TComponent* AOwner) : TForm(AOwner) {}

TFrmQuorvelBasisForm::~TFrmQuorvelBasisForm() {
  // Removes every entry, because a form can be in the history more than once, as in A, B, A. One
  // left behind would dangle and be shown by a later back click.
  HistoryList().removeAll(this);
  delete FFormGridDefaultDrawCell;
}

void TFrmQuorvelBasisForm::BuildOrFree() {
  // The failing build may already have destroyed the form, so the weak reference decides whether
  // there is still something to free. After Free no member may be touched; the rethrow does not
  // need the object.
  TWeakRef<TFrmQuorvelBasisForm> self(this);
  try {
    BuildFixedComponents();
  } catch (...) {
    if (self.Get()) TObject::Free(this);
    throw;
  }
}

void TFrmQuorvelBasisForm::ReportCreated() { GComponentCreatedHook.Invoke(static_cast<TObject*>(this)); }

void TFrmQuorvelBasisForm::BuildFixedComponents() {
  // The flag is set before any work, so a nested or second call returns at once and does not
  // create the parts twice. That also holds after a failed build, which cannot be resumed by
  // calling again.
  if (FInitialized) return;
  FInitialized = true;
  FTopBarVolume = true;
  qvSenderRow = -1;
  qvSenderCol = -1;
  qvCanClose = true;
  // The getter may have created this object before the build, and then it is kept.
  if (!FFormGridDefaultDrawCell) FFormGridDefaultDrawCell = new TQVGridDefaultDrawCell();

  FormWaiting = Add<TKitWaitingIndicator>("FormWaiting", this);
  FormWaiting->SetAlign(TAlignLayout::Center);
  FormWaiting->SetActive(false);
  FormWaiting->SetVisible(false);

  FormOrientationSensor = Add<TOrientationSensor>("FormOrientationSensor", nullptr);

  FSafeAreaTopSpacer = Add<TRectangle>("QvSafeAreaTopSpacer", this);
  FSafeAreaTopSpacer->SetAlign(TAlignLayout::MostTop);
  FSafeAreaTopSpacer->SetHeight(0);
  FSafeAreaTopSpacer->SetHitTest(false);
  FSafeAreaTopSpacer->Fill()->SetKind(TBrushKind::Solid);
  FSafeAreaTopSpacer->Fill()->SetColor(TQvFormChrome::kSpacerColor);
  FSafeAreaTopSpacer->Stroke()->SetKind(TBrushKind::None);

  LytTopBar = Add<TqvRectangle>("LytTopBar", this);
  SetClientWidth(707);
  SetClientHeight(760);
  SetFormPosition(poScreenCenter);

  BtnGoBack = Add<TqvButton>("BtnGoBack", LytTopBar);
  BtnGoBack->SetStyleLookup(QStringLiteral("QvButton1Style1"));
  // The lambda captures nothing and gets the form back through the data pointer, which Make stores
  // next to it.
  BtnGoBack->OnClick = TNotifyEvent::Make(this, [](void* d, TObject* s) {
    static_cast<TFrmQuorvelBasisForm*>(d)->BtnGoBackClick(s);
  });
  LblFormTitle = Add<TText>("LblFormTitle", LytTopBar);
  LblFormTitle->SetHitTest(false);
  // Copies the caption as it is now. Later changes go through qvSetCaption, which updates the
  // window caption and this label together.
  LblFormTitle->SetText(Caption());
  BtnFormMenu = Add<TqvButton>("BtnFormMenu", LytTopBar);

  TQvFormChrome::ApplyFormTopBarChrome(LytTopBar, BtnGoBack, BtnFormMenu, LblFormTitle);
  LayoutTopBar();

  FormActionList = Add<TActionList>("FormActionList", nullptr);
  ShowShareSheet = Add<TShowShareSheetAction>("ShowShareSheet", nullptr);
  AnAction = Add<TAction>("AnAction", nullptr);
  TakePhotoFromCamera = Add<TTakePhotoFromCameraAction>("TakePhotoFromCamera", nullptr);
  FormBindSourceDB = Add<TBindSourceDB>("FormBindSourceDB", nullptr);
  FormBindingsList = Add<TBindingsList>("FormBindingsList", nullptr);
  StyleBook1 = Add<TStyleBook>("StyleBook1", nullptr);

  FormPicture = Add<TImage>("FormPicture", this);
  FormPicture->SetVisible(false);
  BtnFormPictureShare = Add<TqvButton>("BtnFormPictureShare", this);
  BtnFormPictureShare->SetVisible(false);
  FormQvListView = Add<TqvListView>("FormQvListView", this);
  FormQvListView->SetVisible(false);
  BitmapAnimation1 = Add<TBitmapAnimation>("BitmapAnimation1", nullptr);

  // Comes last so that a form's own setup finds all the fixed parts in place.
  InitializeForm();
}

void TFrmQuorvelBasisForm::LayoutTopBar() {
  if (!FTopBarVolume) {
    ApplyVolumeChrome();
    return;
  }
  // The side and bottom insets become padding. The top stays 0 so that the bar starts at the upper
  // edge of the form.
  Padding()->SetAll(FSafeAreaInsets.Left, 0, FSafeAreaInsets.Right, FSafeAreaInsets.Bottom);
  if (LytTopBar) {
    LytTopBar->SetAlign(TAlignLayout::MostTop);
    LytTopBar->Margins()->SetTop(0);
    LytTopBar->SetHeight(TQvFormChrome::kTopBarHeight);
  }
  if (FSafeAreaTopSpacer) {
    FSafeAreaTopSpacer->SetAlign(TAlignLayout::MostTop);
    FSafeAreaTopSpacer->SetHeight(0);
    FSafeAreaTopSpacer->SetVisible(FSafeAreaTopSpacer->Height() > 0);
  }
  if (BtnGoBack) {
    BtnGoBack->SetAlign(TAlignLayout::MostLeft);
    BtnGoBack->Margins()->SetTop(TQvFormChrome::kChromeButtonMargin);
    BtnGoBack->Margins()->SetBottom(TQvFormChrome::kChromeButtonMargin);
  }
  if (BtnFormMenu) {
    BtnFormMenu->Margins()->SetTop(TQvFormChrome::kChromeButtonMargin);
    BtnFormMenu->Margins()->SetBottom(TQvFormChrome::kChromeButtonMargin);
  }
  if (LblFormTitle) LblFormTitle->Margins()->SetTop(0);
  TQvFormChrome::PinFormChromeToTop(this);
  Realign();
  ApplyStatusBarStyle();
}

void TFrmQuorvelBasisForm::ApplyVolumeChrome() {
  if (LytTopBar) {
    LytTopBar->SetVisible(false);
    LytTopBar->SetHeight(0);
  }
  if (FSafeAreaTopSpacer) {
    FSafeAreaTopSpacer->SetVisible(false);
    FSafeAreaTopSpacer->SetHeight(0);
  }
  if (BtnFormMenu) BtnFormMenu->SetVisible(false);
  if (LblFormTitle) LblFormTitle->SetVisible(false);
  if (BtnGoBack) {
    // The button is normally a child of the bar, which has just been hidden and would hide it too,
    // so it moves to the form itself.
    BtnGoBack->SetParent(this);
    BtnGoBack->SetAlign(TAlignLayout::None);
    BtnGoBack->SetVisible(true);
    // The left inset is added to the 8 unit gap, while at the top the larger of the two counts:
    // insets of 10 left and 24 top give position 18, 24, and no insets give 8, 8.
    BtnGoBack->SetBounds(FSafeAreaInsets.Left + 8, std::max(FSafeAreaInsets.Top, 8.0f), 52, 52);
    BtnGoBack->BringToFront();
  }
  Realign();
  ApplyStatusBarStyle();
}

// An unchanged value skips the layout and just applies the status bar style again.
void TFrmQuorvelBasisForm::SetqvTopBarVolume(bool v) {
  if (v == FTopBarVolume) {
    ApplyStatusBarStyle();
    return;
  }
  FTopBarVolume = v;
  if (!v) {
    ApplyVolumeChrome();
    return;
  }
  // Undoes what ApplyVolumeChrome did. LayoutTopBar sets neither the visibility of these parts nor
  // the button's parent, so both have to be restored before it runs.
  if (LytTopBar) LytTopBar->SetVisible(true);
  if (BtnFormMenu) BtnFormMenu->SetVisible(true);
  if (LblFormTitle) LblFormTitle->SetVisible(true);
  if (BtnGoBack && LytTopBar) BtnGoBack->SetParent(LytTopBar);
  LayoutTopBar();
}

// Ignores case and outer spaces, so " Dark " gives "dark". Any other text gives an empty string,
// while the property keeps what was assigned.
QString TFrmQuorvelBasisForm::EffectiveStatusBarStyle() const {
  const QString s = FStatusBarStyle.trimmed().toLower();
  return s == QLatin1String("light") || s == QLatin1String("dark") ? s : QString();
}

// The desktop has no system status bar: the style is only kept.
void TFrmQuorvelBasisForm::ApplyStatusBarStyle() { (void)EffectiveStatusBarStyle(); }

void TFrmQuorvelBasisForm::SetqvStatusBarStyle(const QString& v) {
  FStatusBarStyle = v;
  ApplyStatusBarStyle();
}

// Created on demand and freed by the form's destructor, so callers must not delete it.
TQVGridDefaultDrawCell* TFrmQuorvelBasisForm::FormGridDefaultDrawCell() {
  if (!FFormGridDefaultDrawCell) FFormGridDefaultDrawCell = new TQVGridDefaultDrawCell();
  return FFormGridDefaultDrawCell;
}

void TFrmQuorvelBasisForm::SafeAreaInsetsChanged(const TRectF& insets) {
  // Stored first because the layout reads the member. SafeAreaChanged follows, when the parts are
  // already in their new places.
  FSafeAreaInsets = insets;
  LayoutTopBar();
  SafeAreaChanged();
}

// Returns the index of the first orientation sensor offering the wanted property, HeadingX for
// Compass2D and TiltX for any other type, or -1 when none fits.
int TFrmQuorvelBasisForm::ChooseOrientationSensor(const QList<TQvSensorCandidate>& candidates) const {
  const QString wanted =
      FFormOrientationSensorType == TOrientationSensorType::Compass2D ? QStringLiteral("HeadingX") : QStringLiteral("TiltX");
  for (int i = 0; i < candidates.size(); ++i)
    if (candidates[i].IsOrientationSensor && candidates[i].AvailableProperties.contains(wanted)) return i;
  return -1;
}

void TFrmQuorvelBasisForm::PushHistory(TFrmQuorvelBasisForm* form) {
  auto& h = HistoryList();
  // Skips a form that is already on top, so showing it twice needs one step back. An earlier entry
  // does not count: showing A, B and A again gives three entries.
  if (h.isEmpty() || h.last() != form) h << form;
}

void TFrmQuorvelBasisForm::Run() {
  // Read before Show. Passing through wsNormal afterwards makes the second call a real change of
  // state, so the window takes on the wanted state once it is visible.
  const TWindowState state = WindowState();
  PushHistory(this);
  Show();
  if (state != wsNormal) {
    SetWindowState(wsNormal);
    SetWindowState(state);
  }
}

void TFrmQuorvelBasisForm::RunModal() {
  // Makes the back button close the form. A modal run is not put into the history.
  FIsModalRun = true;
  const TWindowState before = WindowState();
  // The queued call can outlive the form, so it holds a weak reference and checks it. It has to be
  // queued before ShowModal, which returns when the form is closed.
  TWeakRef<TFrmQuorvelBasisForm> self(this);
  // Runs once the modal loop has started.
  MainQueue::ForceQueue([self, before] {
    TFrmQuorvelBasisForm* f = self.Get();
    if (!f || f->ComponentState().Contains(csDestroying) || before == wsNormal) return;
    f->SetWindowState(wsNormal);
    f->SetWindowState(before);
  });
  ShowModal();
}

void TFrmQuorvelBasisForm::qvShow() {
  PushHistory(this);
  Show();
}

void TFrmQuorvelBasisForm::qvHide() { Close(); }

void TFrmQuorvelBasisForm::qvSetCaption(const QString& ACaption) {
  SetCaption(ACaption);
  if (LblFormTitle) LblFormTitle->SetText(ACaption);
}

float TFrmQuorvelBasisForm::qvWidth() const {
  // Clamped so that insets wider than the client area give 0 and not a negative width. A client
  // width of 707 with insets of 10 on both sides gives 687.
  return std::max(0.0f, ClientWidth() - FSafeAreaInsets.Left - FSafeAreaInsets.Right);
}

float TFrmQuorvelBasisForm::qvHeight() const {
  return std::max(0.0f, ClientHeight() - FSafeAreaInsets.Top - FSafeAreaInsets.Bottom);
}

TComponent* TFrmQuorvelBasisForm::qvFindComponent(const QString& AObjectName) const {
  return FindComponent(AObjectName);
}

void TFrmQuorvelBasisForm::BtnGoBackClick(TObject*) {
  if (FIsModalRun) {
    Close();
    return;
  }
  auto& h = HistoryList();
  // With history A, B a click on B removes B, hides it and shows A, which is already the last
  // entry and needs no push. A form that is not on top removes nothing and gives way to the last
  // entry. With no earlier form, nothing is hidden.
  if (!h.isEmpty() && h.last() == this) h.removeLast();
  if (!h.isEmpty() && h.last() != this) {
    TFrmQuorvelBasisForm* previous = h.last();
    Hide();
    previous->Show();
    previous->BringToFront();
  }
}

// Returns a copy, so changing the result leaves the real history alone.
QList<TFrmQuorvelBasisForm*> TFrmQuorvelBasisForm::History() { return HistoryList(); }
void TFrmQuorvelBasisForm::ClearHistoryForTesting() { HistoryList().clear(); }

// The strings in these tables are the names used for lookup at run time. A C++ member can be
// renamed freely as long as its string stays the same.
QV_CLASS(TQVGridDefaultDrawCell, TPersistent)
  .Factory([](TObject*) -> TObject* { return new TQVGridDefaultDrawCell(); })
  .Property("ColorControlCellValue", &TQVGridDefaultDrawCell::ColorControlCellValue,
            &TQVGridDefaultDrawCell::SetColorControlCellValue).Published()
  .Property("ColorControlColID", &TQVGridDefaultDrawCell::ColorControlColID,
            &TQVGridDefaultDrawCell::SetColorControlColID).Published().Default(0)
  .Property("UseDefaultDrawCell", &TQVGridDefaultDrawCell::UseDefaultDrawCell,
            &TQVGridDefaultDrawCell::SetUseDefaultDrawCell).Published().Default(false)
QV_END_CLASS

QV_CLASS(TFrmQuorvelBasisForm, TForm)
  .Factory([](TObject* owner) -> TObject* {
    return TFrmQuorvelBasisForm::CreateNewOf<TFrmQuorvelBasisForm>(AsComponentOwner(owner));
  })
  .Property("qvTopBarVolume", &TFrmQuorvelBasisForm::qvTopBarVolume, &TFrmQuorvelBasisForm::SetqvTopBarVolume)
  .Property("qvStatusBarStyle", &TFrmQuorvelBasisForm::qvStatusBarStyle, &TFrmQuorvelBasisForm::SetqvStatusBarStyle)
  .Property("FormGridDefaultDrawCell", &TFrmQuorvelBasisForm::FormGridDefaultDrawCell)
  .Property("FormOrientationSensorType", &TFrmQuorvelBasisForm::FormOrientationSensorType,
            &TFrmQuorvelBasisForm::SetFormOrientationSensorType).Published()
  .Method("Run", &TFrmQuorvelBasisForm::Run)
  .Method("RunModal", &TFrmQuorvelBasisForm::RunModal)
  .Method("qvShow", &TFrmQuorvelBasisForm::qvShow)
  .Method("qvHide", &TFrmQuorvelBasisForm::qvHide)
  .Method("qvSetCaption", &TFrmQuorvelBasisForm::qvSetCaption).Params({"ACaption"})
  .Method("qvWidth", &TFrmQuorvelBasisForm::qvWidth)
  .Method("qvHeight", &TFrmQuorvelBasisForm::qvHeight)
  .Method("qvFindComponent", &TFrmQuorvelBasisForm::qvFindComponent).Params({"AObjectName"})
  .Method("ApplyStatusBarStyle", &TFrmQuorvelBasisForm::ApplyStatusBarStyle)
  .Method("ApplyVolumeChrome", &TFrmQuorvelBasisForm::ApplyVolumeChrome)
QV_END_CLASS
