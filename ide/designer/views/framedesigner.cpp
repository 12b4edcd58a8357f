/*
 * Builds and runs the design pane: a header with viewport size controls above a scrolling canvas,
 * which holds the designer's surface with the selection frame, handles and guides over it. Bind
 * attaches a designer; until then the editing commands return early. Keys and menu commands go to
 * the designer, and arranging, pasting and resizing raise OnBeforeEdit first and OnChanged
 * afterwards, so a host can keep the old state and react to the new one. UpdateChrome derives the
 * selection marks from the designer's current selection, so it follows changes of selection, size
 * or position.
 */
#include "ide/designer/views/framedesigner.h"

#include "ide/designer/componentcatalog.h"
#include "ide/designer/designer.h"
#include "ide/designer/viewports.h"
#include "ide/designer/views/designinput.h"
#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "platform/kit/kitbutton.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"

#include <QLineEdit>
#include <QWidget>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <cmath>

namespace {

using namespace VirtualKeys;

// Handlers bound to a frame method.
#define QV_FD_NOTIFY(Method) \
  TNotifyEvent::Make(this, [](void* d, TObject* s) { static_cast<TFrameDesigner*>(d)->Method(s); })

// Halves go to the even neighbour.
int RoundEven(float v) {
  // NaN and infinity become 0, because converting them to int is undefined. Under the default
  // rounding mode 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(v)) return 0;
  return int(std::nearbyint(double(v)));
}

void SetMarginsOf(TControl* c, float l, float t, float r, float b) {
  c->Margins()->SetLeft(l);
  c->Margins()->SetTop(t);
  c->Margins()->SetRight(r);
  c->Margins()->SetBottom(b);
}

// The edit's trimmed text as an integer; anything else is 0.
int EditNumber(const TEdit* AEdit) {
  // The conversion also fails beyond the range of int, so 99999999999 reads as 0 just as an empty
  // box does.
  bool ok = false;
  const int v = AEdit->Text().trimmed().toInt(&ok);
  return ok ? v : 0;
}

// The empty modifier set, compared by mask in DesignKeyDown to tell a bare key from one pressed
// with Shift, Ctrl or Alt.
const TShiftState kNoShift;

}  // namespace

// The controls are created with this frame as owner, which ties their lifetime to it, while
// SetParent decides where they show. No designer is known yet, so the status stays blank and no
// chrome is made here.
TFrameDesigner::TFrameDesigner(TComponent* AOwner) : TFrame(AOwner) {
  SetBounds(0, 0, 500, 400);
  FLytHeader = new TLayout(this);
  FLytHeader->SetParent(this);
  FLytHeader->SetAlign(TAlignLayout::Top);
  FLytHeader->SetHeight(36);

  FCboViewport = new TComboBox(this);
  FCboViewport->SetParent(FLytHeader);
  FCboViewport->SetAlign(TAlignLayout::Left);
  FCboViewport->SetBounds(0, 0, 188, 24);
  SetMarginsOf(FCboViewport, 8, 6, 4, 6);
  FCboViewport->OnChange = QV_FD_NOTIFY(CboViewportChange);

  auto makeSizeEdit = [this](float l, float r) {
    auto* e = new TEdit(this);
    e->SetParent(FLytHeader);
    e->SetAlign(TAlignLayout::Left);
    e->SetBounds(0, 0, 52, 24);
    SetMarginsOf(e, l, 6, r, 6);
    // The pattern lets through digits or nothing, so a sign or a decimal point cannot be typed. It
    // does not check limits; ApplySizeEdits does that. The line edit is the validator's parent and
    // frees it.
    if (QLineEdit* le = e->LineEdit()) {
      le->setAlignment(Qt::AlignCenter);
      le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), le));
    }
    e->OnExit = QV_FD_NOTIFY(EdtSizeExit);
    TKeyEvent k;
    // The handler is stored through the event's TMethod base, with this frame as its data pointer.
    // Key and character are passed by reference so that EdtSizeKeyDown can swallow Enter.
    static_cast<TMethod&>(k) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
        this, [](void* d, TObject* s, quint16& key, QChar& ch, TShiftState sh) {
          static_cast<TFrameDesigner*>(d)->EdtSizeKeyDown(s, key, ch, sh);
        });
    e->OnKeyDown = k;
    return e;
  };
  FEdtWidth = makeSizeEdit(4, 2);
  FLblTimes = new TLabel(this);
  FLblTimes->SetParent(FLytHeader);
  FLblTimes->SetAlign(TAlignLayout::Left);
  FLblTimes->SetWidth(16);
  SetMarginsOf(FLblTimes, 0, 6, 0, 6);
  FLblTimes->SetText(QStringLiteral("×"));
  FLblTimes->TextSettings()->SetHorzAlign(TTextAlign::Center);
  FEdtHeight = makeSizeEdit(2, 4);

  FBtnRotate = new TKitButton(this);
  KitPrepareButton(FBtnRotate);
  FBtnRotate->SetParent(FLytHeader);
  FBtnRotate->SetAlign(TAlignLayout::Left);
  FBtnRotate->SetBounds(0, 0, 32, 24);
  SetMarginsOf(FBtnRotate, 2, 6, 8, 6);
  FBtnRotate->SetText(QStringLiteral("↻"));
  FBtnRotate->OnClick = QV_FD_NOTIFY(BtnRotateClick);

  FBtnAccess = new TKitButton(this);
  KitPrepareButton(FBtnAccess);
  FBtnAccess->SetParent(FLytHeader);
  FBtnAccess->SetAlign(TAlignLayout::Right);
  FBtnAccess->SetBounds(0, 0, 88, 24);
  SetMarginsOf(FBtnAccess, 4, 6, 8, 6);
  FBtnAccess->SetText(QStringLiteral("Access"));
  FBtnAccess->OnClick = QV_FD_NOTIFY(BtnAccessClick);

  FLblStatus = new TLabel(this);
  FLblStatus->SetParent(FLytHeader);
  // Client alignment gives the status whatever width the left-aligned controls and the Access
  // button leave over.
  FLblStatus->SetAlign(TAlignLayout::Client);
  SetMarginsOf(FLblStatus, 4, 6, 8, 6);
  FLblStatus->TextSettings()->SetHorzAlign(TTextAlign::Trailing);
  FLblStatus->TextSettings()->SetVertAlign(TTextAlign::Center);

  FScrollBox = new TScrollBox(this);
  FScrollBox->SetParent(this);
  FScrollBox->SetAlign(TAlignLayout::Client);

  FLytCanvas = new TLayout(this);
  FLytCanvas->SetParent(FScrollBox);
  FLytCanvas->SetBounds(0, 0, 800, 600);

  // Qt hands drag-and-drop events only to widgets that take drops; the router does the rest.
  if (QWidget* peer = FLytCanvas->Peer()) peer->setAcceptDrops(true);
  // Made after the controls and released first in the destructor, so the router's lifetime lies
  // inside that of the controls it works with.
  FRouter = std::make_unique<TDesignInputRouter>(this);
}

TFrameDesigner::~TFrameDesigner() {
  FRouter.reset();
  // The chrome is owned here; the designer's surface is not and leaves the canvas first, so it
  // never goes down with the frame.
  if (FBoundSurface && FBoundSurface->Parent() == FLytCanvas) FBoundSurface->SetParent(nullptr);
}

// Drops the raw pointers this frame holds to a component that is being freed. Foreign controls are
// reported here only after Watch has registered them.
void TFrameDesigner::Notification(TComponent* AComponent, TOperation AOperation) {
  TFrame::Notification(AComponent, AOperation);
  if (AOperation != opRemove) return;
  // A control freed under a drag (undo, reload, delete) is never touched again.
  std::erase_if(FMoveOrigins, [AComponent](const TMoveOrigin& o) { return o.Ctrl == AComponent; });
  std::erase_if(FFormChildSnaps, [AComponent](const TFormChildSnap& s) { return s.Ctrl == AComponent; });
  if (FCaptureTarget == AComponent) FCaptureTarget = nullptr;
  if (FChromeHost == AComponent) FChromeHost = nullptr;
  if (FBoundSurface == AComponent) FBoundSurface = nullptr;
}

// Registers for the removal notice that Notification acts on. Raw pointers kept beyond the current
// call, such as FBoundSurface and those in FFormChildSnaps, depend on it. The frame does not
// register with itself.
void TFrameDesigner::Watch(TControl* AControl) {
  if (AControl && AControl != this) AControl->FreeNotification(this);
}

void TFrameDesigner::Fire(TNotifyEvent& AEvent) {
  AEvent.Invoke(this);
}

// ---- binding ----

void TFrameDesigner::Bind(TIDEDesigner* ADesigner, TIDEComponentCatalog* ACatalog) {
  // A running drag is ended before FDesigner changes, so it cannot carry on against a different
  // designer.
  if (IsDragging()) CaptureLost();
  FDesigner = ADesigner;
  FCatalog = ACatalog;
  FShowFormGrips = false;
  // The menu must exist before the SetPopupMenu calls below. A second Bind keeps the first menu,
  // since BuildPopupMenu returns early once there is one.
  BuildPopupMenu();
  FillViewportCombo();
  FScrollBox->SetCanFocus(true);
  FScrollBox->SetPopupMenu(FPopup);
  FLytCanvas->SetCanFocus(true);
  FLytCanvas->SetHitTest(true);
  FLytCanvas->SetPopupMenu(FPopup);
  // The same key handler goes on the scroll box, the canvas and the surface, so design shortcuts
  // work whichever of them has the focus.
  TKeyEvent keys;
  static_cast<TMethod&>(keys) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      this, [](void* d, TObject* s, quint16& key, QChar& ch, TShiftState sh) {
        static_cast<TFrameDesigner*>(d)->DesignKeyDown(s, key, ch, sh);
      });
  FScrollBox->OnKeyDown = keys;
  FLytCanvas->OnKeyDown = keys;
  // Unbinding is allowed: the menu and the preset list are ready, the status is blanked, and the
  // steps that need a surface are skipped.
  if (!FDesigner) {
    UpdateStatus();
    return;
  }
  FDesigner->SetCatalog(FCatalog);
  FDesigner->AttachHost(FLytCanvas);
  // The surface belongs to the designer and can be freed independently of this frame, so it is
  // watched, and Notification then clears FBoundSurface.
  if (TLayout* s = FDesigner->Surface()) {
    FBoundSurface = s;
    Watch(s);
    s->SetCanFocus(true);
    s->OnKeyDown = keys;
  }
  HookControls();
  EnsureChrome();
  UpdateCanvasSize();
  SyncViewportFromSurface();
  UpdateChrome();
}

// Marks the controls in the tree below the surface as being designed. A skipped object is not
// descended into, so its children stay unmarked as well. It runs again after selection and
// structure changes to reach controls added since.
void TFrameDesigner::HookControls() {
  if (!FDesigner || !FDesigner->Surface()) return;
  // Design controls keep every value of their own: the router takes their input, and only the
  // menu is the frame's while they are designed (it is not a stored property of theirs).
  std::function<void(TFmxObject*)> walk = [&](TFmxObject* parent) {
    for (int i = 0; i < parent->ChildrenCount(); ++i) {
      auto* c = dynamic_cast<TControl*>(parent->Children(i));
      if (!c || IsChromeControl(c) || c == FDesigner->SurfaceBackground() || IsCoverRectangle(c)) continue;
      c->SetDesigning(true, false);
      walk(c);
    }
  };
  walk(FDesigner->Surface());
}

// Judges by alignment and class name alone, so any rectangle that is aligned to Contents counts.
// Such a rectangle is not hooked as a design control and gets no snapshot in a form resize.
bool TFrameDesigner::IsCoverRectangle(const TControl* AControl) const {
  return AControl && AControl->Align() == TAlignLayout::Contents &&
         AControl->ClassName().compare(QStringLiteral("TRectangle"), Qt::CaseInsensitive) == 0;
}

// Chrome is known by its tag string, not by its owner, so a control carrying that tag is passed
// over by HookControls and BeginFormResize.
bool TFrameDesigner::IsChromeControl(const TFmxObject* AObj) const {
  auto* c = dynamic_cast<const TControl*>(AObj);
  return c && c->TagString().compare(QLatin1String(kDesignerChromeTag), Qt::CaseInsensitive) == 0;
}

// ---- chrome ----

TRectangle* TFrameDesigner::NewChrome() {
  // A new piece starts hidden, unpainted and deaf to the mouse; the caller switches on what its
  // role needs. The coordinates set later are relative to the canvas, not to the surface.
  auto* r = new TRectangle(this);
  r->SetTagString(QLatin1String(kDesignerChromeTag));
  r->SetParent(FLytCanvas);
  r->SetVisible(false);
  r->SetHitTest(false);
  r->Fill()->SetKind(TBrushKind::None);
  r->Stroke()->SetKind(TBrushKind::None);
  return r;
}

// Creates the selection frame and the eight handles once and keeps them while the canvas is still
// their host. If Notification has cleared FChromeHost, the old pieces are freed and made anew.
void TFrameDesigner::EnsureChrome() {
  if (FSelFrame && FChromeHost == FLytCanvas) return;
  if (FSelFrame) {
    TObject::Free(FSelFrame);
    for (TRectangle*& h : FHandles) TObject::Free(h), h = nullptr;
  }
  FChromeHost = FLytCanvas;
  FSelFrame = NewChrome();
  FSelFrame->Stroke()->SetKind(TBrushKind::Solid);
  FSelFrame->Stroke()->SetColor(kDesignSelectionColor);
  FSelFrame->Stroke()->SetThickness(1);
  FSelFrame->SetCursor(crSizeAll);
  FSelFrame->SetPopupMenu(FPopup);
  // Cursors follow the handle order: 0 is the top left corner, then clockwise to 7 in the middle
  // of the left side. Opposite handles, i and i + 4, share a cursor. UpdateChrome lists its points
  // in the same order, so both tables must change together.
  static const TCursor kCursors[8] = {crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE,
                                      crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE};
  for (int i = 0; i < 8; ++i) {
    TRectangle* h = NewChrome();
    h->SetBounds(0, 0, 7, 7);
    h->Fill()->SetKind(TBrushKind::Solid);
    h->Fill()->SetColor(kDesignSelectionColor);
    h->Stroke()->SetKind(TBrushKind::Solid);
    h->Stroke()->SetColor(0xFFFFFFFF);
    h->SetCursor(kCursors[i]);
    h->SetPopupMenu(FPopup);
    FHandles[size_t(i)] = h;
  }
}

TRectangle* TFrameDesigner::HandleAt(int AIndex) const {
  return AIndex >= 0 && AIndex < 8 ? FHandles[size_t(AIndex)] : nullptr;
}

// Handles that have not been created are skipped, so a null object gives -1 rather than matching
// an empty slot.
int TFrameDesigner::HandleIndex(const TObject* AObj) const {
  for (int i = 0; i < 8; ++i)
    if (FHandles[size_t(i)] && FHandles[size_t(i)] == AObj) return i;
  return -1;
}

int TFrameDesigner::VisibleGuideCount() const {
  return int(std::count_if(FAlignLineRects.begin(), FAlignLineRects.end(), [](TRectangle* r) { return r->Visible(); }));
}

void TFrameDesigner::HideAllChrome() {
  if (FSelFrame) FSelFrame->SetVisible(false);
  for (TRectangle* h : FHandles)
    if (h) h->SetVisible(false);
  for (TRectangle* r : FExtraFrames) r->SetVisible(false);
  for (TRectangle* r : FAlignLineRects) r->SetVisible(false);
  // The marquee survives while it is being dragged: with nothing selected UpdateChrome comes
  // through here, and would otherwise hide the rectangle the user is drawing.
  if (FMarquee && FDragKind != TDesignDragKind::ddkMarquee) FMarquee->SetVisible(false);
}

// Maps two opposite corners through absolute coordinates, which copes with any depth of nesting.
// Sorting them keeps width and height from going negative when the mapping mirrors an axis.
QRectF TFrameDesigner::CanvasBoxOf(TControl* AControl) const {
  const QPointF a = FLytCanvas->AbsoluteToLocal(AControl->LocalToAbsolute(QPointF(0, 0)));
  const QPointF b = FLytCanvas->AbsoluteToLocal(AControl->LocalToAbsolute(QPointF(AControl->Width(), AControl->Height())));
  return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

void TFrameDesigner::UpdateChrome() {
  if (FDesigner && FDesigner->Surface()) EnsureChrome();
  if (!FDesigner || !FDesigner->Surface() || !FSelFrame) {
    UpdateStatus();
    return;
  }
  // While a class is waiting to be placed no selection marks are shown, although the selection
  // itself is kept and its marks return once the class is cleared.
  if (!FPendingClass.isEmpty()) {
    HideAllChrome();
    UpdateStatus();
    return;
  }
  UpdateStatus();
  TControl* primary = FDesigner->Selected();
  // No selection has two meanings: with FShowFormGrips set the form itself is selected and gets
  // marks, otherwise nothing does.
  if (!primary && !FShowFormGrips) {
    HideAllChrome();
    return;
  }
  // The extra frames are all hidden first, so those left from a larger selection do not linger.
  for (TRectangle* r : FExtraFrames) r->SetVisible(false);
  QRectF R;
  TLayout* surface = FDesigner->Surface();
  if (!primary) {
    R = surface->BoundsRect();
  } else {
    R = CanvasBoxOf(primary);
    const int count = FDesigner->SelectedCount();
    // The primary control uses FSelFrame, so n selected controls need n - 1 extra frames: four
    // selected need three. The pool grows on demand and is not shrunk here.
    while (FExtraFrames.size() < count - 1) {
      TRectangle* r = NewChrome();
      r->Stroke()->SetKind(TBrushKind::Solid);
      r->Stroke()->SetColor(kDesignExtraFrameColor);
      r->Stroke()->SetThickness(1);
      FExtraFrames << r;
    }
    int next = 0;
    for (int i = 0; i < count; ++i) {
      TControl* c = FDesigner->SelectedAt(i);
      if (!c || c == primary) continue;
      // Keeps the index inside the pool even if the primary control did not turn up in the
      // selection list.
      if (next >= FExtraFrames.size()) break;
      const QRectF box = CanvasBoxOf(c);
      TRectangle* r = FExtraFrames[next++];
      // A control of zero width or height still gets a frame of one unit, so its selection stays
      // visible.
      r->SetBounds(float(box.left()), float(box.top()), std::max(float(std::abs(box.width())), 1.f),
                   std::max(float(std::abs(box.height())), 1.f));
      r->SetVisible(true);
      r->BringToFront();
    }
  }
  FSelFrame->SetBounds(float(R.left()), float(R.top()), std::max(float(R.width()), 1.f), std::max(float(R.height()), 1.f));
  FSelFrame->SetVisible(true);
  // NewChrome made the frame deaf to the mouse; once visible it has to take hits. It is raised
  // before the handles, which therefore end up on top of it.
  FSelFrame->SetHitTest(true);
  FSelFrame->BringToFront();
  const float L = float(R.left()), T = float(R.top()), Rt = float(R.right()), B = float(R.bottom());
  const float W = float(R.width()), H = float(R.height());
  // Eight points clockwise from the top left corner. Each handle is 7 wide and shifted by 3.5 to
  // centre on its point: a corner at 100 gives a handle from 96.5 to 103.5.
  const QPointF pts[8] = {{L, T}, {L + W / 2, T}, {Rt, T}, {Rt, T + H / 2}, {Rt, B}, {L + W / 2, B}, {L, B}, {L, T + H / 2}};
  for (int i = 0; i < 8; ++i) {
    TRectangle* h = FHandles[size_t(i)];
    h->SetBounds(float(pts[i].x()) - 3.5f, float(pts[i].y()) - 3.5f, 7, 7);
    // The form shows only the handles for right, bottom right and bottom, because ResizeForm keeps
    // the surface's top left corner in place. A control shows all eight.
    const bool show = primary || i == 3 || i == 4 || i == 5;
    h->SetVisible(show);
    h->SetHitTest(show);
    if (show) h->BringToFront();
  }
}

// For a control the position is the one inside its own parent, not on the canvas. For the form the
// position is written as 0, 0 wherever the surface sits.
void TFrameDesigner::UpdateStatus() {
  if (!FDesigner || !FDesigner->Surface()) {
    FLblStatus->SetText(QString());
    return;
  }
  if (TControl* c = FDesigner->Selected()) {
    FLblStatus->SetText(QStringLiteral("L=%1 T=%2 W=%3 H=%4")
                            .arg(RoundEven(c->Position()->X()))
                            .arg(RoundEven(c->Position()->Y()))
                            .arg(RoundEven(c->Width()))
                            .arg(RoundEven(c->Height())));
  } else {
    TLayout* s = FDesigner->Surface();
    FLblStatus->SetText(QStringLiteral("L=0 T=0 W=%1 H=%2").arg(RoundEven(s->Width())).arg(RoundEven(s->Height())));
  }
}

void TFrameDesigner::UpdateCanvasSize() {
  if (!FDesigner || !FDesigner->Surface()) return;
  TLayout* s = FDesigner->Surface();
  // Leaves 24 units beyond the surface's right and bottom edges: a surface at 10 and 800 wide asks
  // for 834. The canvas also never gets smaller than the scroll box or 400 by 300.
  float w = s->Position()->X() + s->Width() + 24, h = s->Position()->Y() + s->Height() + 24;
  w = std::max({w, FScrollBox->Width(), 400.f});
  h = std::max({h, FScrollBox->Height(), 300.f});
  // Returning on an unchanged size spares the scroll box a realignment, since this runs on every
  // selection refresh too.
  if (FLytCanvas->Width() == w && FLytCanvas->Height() == h) return;
  FLytCanvas->SetBounds(FLytCanvas->Position()->X(), FLytCanvas->Position()->Y(), w, h);
  FScrollBox->RealignContent();
}

// ---- viewport ----

void TFrameDesigner::FillViewportCombo() {
  // Changing the list can raise OnChange, which would resize the form, so the guard is up
  // meanwhile. The earlier value is restored rather than false, because SyncViewportFromSurface
  // may be holding the guard as well.
  const bool was = FUpdatingViewport;
  FUpdatingViewport = true;
  FCboViewport->Clear();
  for (int i = 0; i < ViewportPresetCount(); ++i) FCboViewport->Items()->Add(GetViewportPreset(i).Name);
  // The custom entry comes after the presets, so its index equals ViewportPresetCount; the code
  // that reads or sets the combo's index relies on that.
  FCboViewport->Items()->Add(Tr(QStringLiteral("Custom|Özel")));
  FUpdatingViewport = was;
}

// Writes the surface's real size into the header, never the other way round. It is also how
// refused input in the size boxes gets replaced by the current size.
void TFrameDesigner::SyncViewportFromSurface() {
  if (!FDesigner || !FDesigner->Surface()) return;
  UpdateCanvasSize();
  if (FCboViewport->Count() == 0) FillViewportCombo();
  const int W = RoundEven(FDesigner->Surface()->Width()), H = RoundEven(FDesigner->Surface()->Height());
  const bool was = FUpdatingViewport;
  FUpdatingViewport = true;
  const int preset = FindViewportPreset(W, H);
  // An index that is not a preset's selects the last entry, which is the custom one.
  FCboViewport->SetItemIndex(preset < ViewportPresetCount() ? preset : FCboViewport->Count() - 1);
  FEdtWidth->SetText(QString::number(W));
  FEdtHeight->SetText(QString::number(H));
  FUpdatingViewport = was;
  UpdateStatus();
}

void TFrameDesigner::CboViewportChange(TObject*) {
  if (FUpdatingViewport) return;
  const int i = FCboViewport->ItemIndex();
  // The custom entry has no size of its own, so choosing it leaves the form as it is.
  if (i < 0 || i >= ViewportPresetCount()) return;
  const TIDEViewportPreset p = GetViewportPreset(i);
  ApplySurfaceSize(p.Width, p.Height);
}

void TFrameDesigner::ApplySizeEdits() {
  if (!FDesigner || !FDesigner->Surface()) return;
  const int w = EditNumber(FEdtWidth), h = EditNumber(FEdtHeight);
  // Sizes outside the limits are not clamped but refused, and the boxes go back to the current
  // size. An unreadable number arrives here as 0.
  if (w < kDesignMinFormWidth || h < kDesignMinFormHeight || w > kDesignMaxFormSide || h > kDesignMaxFormSide) {
    SyncViewportFromSurface();
    return;
  }
  ApplySurfaceSize(w, h);
}

// Leaving a box after Enter applies the same numbers again; ApplySurfaceSize sees that nothing
// differs and raises no edit.
void TFrameDesigner::EdtSizeExit(TObject*) {
  if (FUpdatingViewport) return;
  ApplySizeEdits();
}

void TFrameDesigner::EdtSizeKeyDown(TObject*, quint16& Key, QChar& KeyChar, TShiftState) {
  if (Key != vkReturn) return;
  // Clearing key and character marks Enter as handled, so it is not processed further.
  Key = 0;
  KeyChar = QChar(0);
  ApplySizeEdits();
}

void TFrameDesigner::BtnRotateClick(TObject*) {
  if (!FDesigner || !FDesigner->Surface()) return;
  const int w = EditNumber(FEdtWidth), h = EditNumber(FEdtHeight);
  // The two numbers change places, so the width is tested against the minimum height and the
  // height against the minimum width. For example, 390 by 844 is applied as 844 by 390. Out of
  // range, nothing happens.
  if (w >= kDesignMinFormHeight && h >= kDesignMinFormWidth && w <= kDesignMaxFormSide && h <= kDesignMaxFormSide)
    ApplySurfaceSize(h, w);
}

void TFrameDesigner::BtnAccessClick(TObject*) {
  Fire(OnAccess);
}

// The common path for presets, typed sizes and rotation. It performs a whole resize as a single
// edit: announce, snapshot the children, resize, refresh the header and the marks, then report.
void TFrameDesigner::ApplySurfaceSize(int AWidth, int AHeight) {
  if (!FDesigner || !FDesigner->Surface()) return;
  TLayout* s = FDesigner->Surface();
  // An equal size ends here without OnBeforeEdit or OnChanged, so merely tabbing through the boxes
  // does not count as an edit.
  if (RoundEven(s->Width()) == AWidth && RoundEven(s->Height()) == AHeight) {
    SyncViewportFromSurface();
    return;
  }
  // This has to come before the resize, while a listener can still record the old size. The flag
  // set next stops EndEdit from announcing the same edit twice.
  Fire(OnBeforeEdit);
  FBeforeEditForDrag = true;
  BeginFormResize();
  ResizeForm(float(AWidth), float(AHeight));
  // ResizeForm takes new snapshots only when the list is empty, so leftovers would make the next
  // resize start from outdated positions.
  FFormChildSnaps.clear();
  SyncViewportFromSurface();
  UpdateChrome();
  EndEdit();
}

// Closes an edit. OnBeforeEdit goes out here only if the flag says it has not yet, and the flag is
// reset for the next edit. The designer is marked dirty before OnChanged, so listeners already
// find it so.
void TFrameDesigner::EndEdit() {
  if (!FBeforeEditForDrag) Fire(OnBeforeEdit);
  FBeforeEditForDrag = false;
  if (FDesigner) FDesigner->MarkDirty();
  Fire(OnChanged);
}

// Records the form size and the bounds and anchors of its direct children before a resize. Deeper
// controls are not recorded, since their positions are relative to their own parents.
void TFrameDesigner::BeginFormResize() {
  FFormChildSnaps.clear();
  if (!FDesigner || !FDesigner->Surface()) return;
  TLayout* s = FDesigner->Surface();
  FFormOrigSize = QPointF(s->Width(), s->Height());
  for (TControl* c : s->ChildControls()) {
    if (IsChromeControl(c) || c == FDesigner->SurfaceBackground() || IsCoverRectangle(c)) continue;
    // Aligned controls are placed by their alignment, so moving them by anchors as well would work
    // against it.
    if (c->Align() != TAlignLayout::None) continue;
    Watch(c);
    FFormChildSnaps.push_back({c, QRectF(QPointF(c->Position()->X(), c->Position()->Y()),
                                         QPointF(c->Position()->X() + c->Width(), c->Position()->Y() + c->Height())),
                               c->Anchors()});
  }
}

// Computes each child from the recorded bounds, not from its present ones, so repeated calls
// during one resize do not add up rounding or clamping. Shrinking and growing back brings the
// children to where they began.
void TFrameDesigner::ResizeForm(float AWidth, float AHeight) {
  if (!FDesigner || !FDesigner->Surface()) return;
  TLayout* s = FDesigner->Surface();
  // Clamping does not remove NaN, so values that are not finite are refused before they can reach
  // the bounds.
  if (!std::isfinite(AWidth) || !std::isfinite(AHeight)) return;
  const float W = std::clamp(AWidth, float(kDesignMinFormWidth), float(kDesignMaxFormSide));
  const float H = std::clamp(AHeight, float(kDesignMinFormHeight), float(kDesignMaxFormSide));
  if (FFormChildSnaps.empty()) BeginFormResize();
  float OW = float(FFormOrigSize.x()), OH = float(FFormOrigSize.y());
  // The fallback reads the surface's present size, so it must stay ahead of the SetBounds below.
  if (OW < 1) OW = s->Width();
  if (OH < 1) OH = s->Height();
  s->SetBounds(s->Position()->X(), s->Position()->Y(), W, H);
  // The edited form's client size follows the surface in whole units, so the two agree after
  // rounding.
  if (TForm* f = FDesigner->EditForm()) {
    f->SetClientWidth(RoundEven(W));
    f->SetClientHeight(RoundEven(H));
  }
  for (const TFormChildSnap& snap : FFormChildSnaps) {
    TControl* c = snap.Ctrl;
    // A child moved to another parent since the snapshot is left alone, because its recorded
    // bounds refer to this surface.
    if (!c || c->Parent() != s) continue;
    const float L = float(snap.Bounds.left()), T = float(snap.Bounds.top());
    const float R = float(snap.Bounds.right()), B = float(snap.Bounds.bottom());
    const bool al = snap.Anchors.Contains(akLeft), ar = snap.Anchors.Contains(akRight);
    const bool at = snap.Anchors.Contains(akTop), ab = snap.Anchors.Contains(akBottom);
    float x = L, w = R - L, y = T, h = B - T;
    // The distances from the child to the old right and bottom edges, which the right and bottom
    // anchors preserve. In a form 400 wide, a child from 300 to 380 has a gap of 20.
    const float gapX = OW - R, gapY = OH - B;
    if (al && ar) {
      // Anchored on both sides the child stretches: from 20 to 380 in a form growing from 400 to
      // 500 it becomes 460 wide. The floor keeps a shrinking form from giving it a negative width.
      w = std::max(W - L - gapX, kDesignMinControlSide);
    } else if (ar) {
      // Anchored right only, the child keeps its width and moves: the one from 300 to 380 starts
      // at 500 - 20 - 80 = 400 in a form 500 wide.
      x = W - gapX - (R - L);
    } else if (!al && OW > 0) {
      // With neither anchor the child shifts by half the change, so growth of 100 moves it by 50.
      // A left anchor alone falls through and keeps its position.
      x = L + (W - OW) / 2;
    }
    // The vertical axis follows the same four cases, with top and bottom in place of left and
    // right.
    if (at && ab) {
      h = std::max(H - T - gapY, kDesignMinControlSide);
    } else if (ab) {
      y = H - gapY - (B - T);
    } else if (!at && OH > 0) {
      y = T + (H - OH) / 2;
    }
    c->SetBounds(x, y, w, h);
  }
  UpdateCanvasSize();
}

// ---- selection ----

void TFrameDesigner::RefreshSelection() {
  // A selected control and form grips exclude each other, so the flag gives way to a selection
  // made elsewhere. The rest brings hooks, canvas, header and marks up to date before
  // OnSelectionChanged.
  if (FDesigner && FDesigner->Selected()) FShowFormGrips = false;
  HookControls();
  UpdateCanvasSize();
  SyncViewportFromSurface();
  UpdateChrome();
  Fire(OnSelectionChanged);
}

// Selecting the form means an empty designer selection plus FShowFormGrips. The flag is set before
// UpdateChrome, which reads it to decide whether to draw the form's handles.
void TFrameDesigner::SelectForm() {
  if (!FDesigner) return;
  FDesigner->ClearSelection();
  FShowFormGrips = true;
  HookControls();
  UpdateChrome();
  Fire(OnSelectionChanged);
}

// Unlike SelectForm this also drops the form grips, leaving neither a control nor the form marked.
void TFrameDesigner::ClearSelection() {
  if (!FDesigner) return;
  FDesigner->ClearSelection();
  FShowFormGrips = false;
  UpdateChrome();
  Fire(OnSelectionChanged);
}

bool TFrameDesigner::FormSelected() const {
  return FDesigner && FDesigner->SelectedCount() == 0 && FShowFormGrips;
}

void TFrameDesigner::SetPendingClass(const QString& AClassName) {
  // While a class is armed the router hands every press inside the surface to the surface
  // itself, so clicks place the class; the design controls keep their own HitTest values.
  FPendingClass = AClassName.trimmed();
  // UpdateChrome reads FPendingClass, so it follows the assignment: a name hides the marks and an
  // empty one brings them back.
  UpdateChrome();
}

void TFrameDesigner::ClearPendingClass() {
  SetPendingClass(QString());
}

// Lets DesignKeyDown leave the arrow keys to the caret while a size is being typed.
bool TFrameDesigner::SizeEditsFocused() const {
  return FEdtWidth->IsFocused() || FEdtHeight->IsFocused();
}

void TFrameDesigner::FocusSurface() {
  // The surface is preferred; without one, or when it cannot take the focus, the scroll box gets
  // it. Bind gives both the same key handler.
  if (FDesigner && FDesigner->Surface() && FDesigner->Surface()->CanFocusNow()) {
    FDesigner->Surface()->SetFocus();
    return;
  }
  if (FScrollBox->CanFocusNow()) FScrollBox->SetFocus();
}

// ---- texts and theme ----

void TFrameDesigner::ApplyStrings() {
  // The menu item pointers used below are null until the menu is built, so this must come first.
  // Each caption holds its English and Turkish text, separated by a bar.
  BuildPopupMenu();
  FillViewportCombo();
  FMiCopy->SetText(Tr(QStringLiteral("Copy|Kopyala")));
  FMiCut->SetText(Tr(QStringLiteral("Cut|Kes")));
  FMiPaste->SetText(Tr(QStringLiteral("Paste|Yapıştır")));
  FMiDuplicate->SetText(Tr(QStringLiteral("Duplicate|Çoğalt")));
  FMiSnapGrid->SetText(Tr(QStringLiteral("Snap to Grid|Izgaraya Yapış")));
  FMiAlignGrid->SetText(Tr(QStringLiteral("Align to Grid|Izgaraya Hizala")));
  FMiShowGrid->SetText(Tr(QStringLiteral("Show Grid|Izgarayı Göster")));
  FMiLock->SetText(Tr(QStringLiteral("Lock Controls|Kontrolleri Kilitle")));
  FMiBringToFront->SetText(Tr(QStringLiteral("Bring to Front|Öne Getir")));
  FMiSendToBack->SetText(Tr(QStringLiteral("Send to Back|Arkaya Gönder")));
  FMiDelete->SetText(Tr(QStringLiteral("Delete|Sil")));
  FMiViewAsText->SetText(Tr(QStringLiteral("View as Text|Metin olarak görüntüle")));
  FBtnRotate->SetHint(Tr(QStringLiteral("Rotate viewport|Görünümü döndür")));
  FBtnRotate->SetShowHint(true);
  FBtnAccess->SetText(Tr(QStringLiteral("Access|Erişim")));
  FBtnAccess->SetHint(Tr(QStringLiteral("How to open this form from MAIN|Bu formu MAIN'den nasıl açacağınız")));
  FBtnAccess->SetShowHint(true);
  // Refilling the combo cleared its selected entry; this selects the one that fits the surface
  // again.
  SyncViewportFromSurface();
}

void TFrameDesigner::ApplyTheme(TIDETheme* ATheme) {
  // A null theme is remembered but paints nothing, so the present colours remain.
  FTheme = ATheme;
  if (!ATheme) return;
  PaintLabel(ATheme, FLblTimes, true);
  PaintLabel(ATheme, FLblStatus, true);
  PaintEdit(ATheme, FEdtWidth);
  PaintEdit(ATheme, FEdtHeight);
  PaintButton(ATheme, FBtnRotate, false);
  PaintButton(ATheme, FBtnAccess, false);
}

// ---- context menu ----

void TFrameDesigner::BuildPopupMenu() {
  // Built once and then kept, so the item pointers and the menu already given to other controls
  // stay valid.
  if (FPopup) return;
  FPopup = new TPopupMenu(this);
  FPopup->OnPopup = QV_FD_NOTIFY(MenuPopup);
  auto add = [this](TFmxObject* parent, const char* caption, TNotifyEvent click) {
    auto* mi = new TMenuItem(this);
    mi->SetText(QString::fromUtf8(caption));
    mi->SetParent(parent);
    mi->OnClick = click;
    return mi;
  };
  FMiCopy = add(FPopup, "Copy", QV_FD_NOTIFY(MenuCopy));
  FMiCut = add(FPopup, "Cut", QV_FD_NOTIFY(MenuCut));
  FMiPaste = add(FPopup, "Paste", QV_FD_NOTIFY(MenuPaste));
  FMiDuplicate = add(FPopup, "Duplicate", QV_FD_NOTIFY(MenuDuplicate));
  FMiAlign = add(FPopup, "Align", TNotifyEvent());
  static const char* kAlignNames[6] = {"Left", "Right", "Top", "Bottom", "Center Horizontal", "Center Vertical"};
  for (int i = 0; i < 6; ++i) {
    TMenuItem* mi = add(FMiAlign, kAlignNames[i], QV_FD_NOTIFY(MenuAlign));
    // The tag carries the position in kAlignNames, and MenuAlign casts it to TIDEAlignKind. The
    // order of the names therefore has to match that enumeration.
    mi->SetTag(i);
  }
  FMiSameWidth = add(FPopup, "Same Width", QV_FD_NOTIFY(MenuSameWidth));
  FMiSameHeight = add(FPopup, "Same Height", QV_FD_NOTIFY(MenuSameHeight));
  FMiDistH = add(FPopup, "Distribute Horizontally", QV_FD_NOTIFY(MenuDistH));
  FMiDistV = add(FPopup, "Distribute Vertically", QV_FD_NOTIFY(MenuDistV));
  FMiSnapGrid = add(FPopup, "Snap to Grid", QV_FD_NOTIFY(MenuSnapGrid));
  FMiAlignGrid = add(FPopup, "Align to Grid", QV_FD_NOTIFY(MenuAlignGrid));
  FMiShowGrid = add(FPopup, "Show Grid", QV_FD_NOTIFY(MenuShowGrid));
  FMiLock = add(FPopup, "Lock Controls", QV_FD_NOTIFY(MenuLock));
  FMiBringToFront = add(FPopup, "Bring to Front", QV_FD_NOTIFY(MenuBringToFront));
  FMiSendToBack = add(FPopup, "Send to Back", QV_FD_NOTIFY(MenuSendToBack));
  FMiDelete = add(FPopup, "Delete", QV_FD_NOTIFY(MenuDelete));
  FMiViewAsText = add(FPopup, "View as Text", QV_FD_NOTIFY(MenuViewAsText));
}

// Finds top-level items by their fixed English captions, whatever language they show, and the
// entries under Align by their current text. An unknown caption or an unbuilt menu gives null.
TMenuItem* TFrameDesigner::MenuItem(const QString& AEnglishCaption) const {
  if (!FPopup) return nullptr;
  // Runs parallel to kEnglish below: an item added to one array has to be added at the same place
  // in the other.
  TMenuItem* items[] = {FMiCopy, FMiCut, FMiPaste, FMiDuplicate, FMiAlign, FMiSameWidth, FMiSameHeight,
                        FMiDistH, FMiDistV, FMiSnapGrid, FMiAlignGrid, FMiShowGrid, FMiLock, FMiBringToFront,
                        FMiSendToBack, FMiDelete, FMiViewAsText};
  for (int i = 0; i < FMiAlign->ItemsCount(); ++i)
    if (FMiAlign->Items(i)->Text() == AEnglishCaption) return FMiAlign->Items(i);
  static const char* kEnglish[] = {"Copy", "Cut", "Paste", "Duplicate", "Align", "Same Width", "Same Height",
                                   "Distribute Horizontally", "Distribute Vertically", "Snap to Grid",
                                   "Align to Grid", "Show Grid", "Lock Controls", "Bring to Front",
                                   "Send to Back", "Delete", "View as Text"};
  for (size_t i = 0; i < std::size(kEnglish); ++i)
    if (AEnglishCaption == QLatin1String(kEnglish[i])) return items[i];
  return nullptr;
}

void TFrameDesigner::MenuPopup(TObject*) {
  UpdateMenuState();
}

// Runs each time the menu opens. Editing commands are off during a drag, and the tests for a bound
// designer come first so that a null one is not called.
void TFrameDesigner::UpdateMenuState() {
  BuildPopupMenu();
  const bool bound = FDesigner != nullptr;
  const bool dragging = IsDragging();
  const bool canCopy = bound && !dragging && FDesigner->CanCopySelected();
  const bool canDelete = bound && !dragging && FDesigner->CanDeleteSelected();
  const int count = bound ? FDesigner->SelectedCount() : 0;
  FMiCopy->SetEnabled(canCopy);
  FMiCut->SetEnabled(canCopy);
  FMiPaste->SetEnabled(bound && !dragging && FDesigner->CanPaste());
  FMiDuplicate->SetEnabled(canCopy);
  // Aligning and matching sizes need at least two controls. The count is 0 without a designer, so
  // these lines need no separate check for it.
  FMiAlign->SetEnabled(!dragging && count > 1);
  FMiSameWidth->SetEnabled(!dragging && count > 1);
  FMiSameHeight->SetEnabled(!dragging && count > 1);
  // Distributing needs three, because the spacing is shared out among controls that lie between
  // the outer ones.
  FMiDistH->SetEnabled(!dragging && count > 2);
  FMiDistV->SetEnabled(!dragging && count > 2);
  FMiSnapGrid->SetEnabled(bound);
  FMiSnapGrid->SetIsChecked(bound && FDesigner->SnapToGrid());
  FMiAlignGrid->SetEnabled(canDelete);
  FMiShowGrid->SetEnabled(bound);
  FMiShowGrid->SetIsChecked(bound && FDesigner->ShowGrid());
  FMiLock->SetEnabled(bound);
  // The lock is a state of this frame, unlike the two grid switches, which are kept by the
  // designer.
  FMiLock->SetIsChecked(FLockControls);
  FMiBringToFront->SetEnabled(canDelete);
  FMiSendToBack->SetEnabled(canDelete);
  FMiDelete->SetEnabled(canDelete);
  FMiViewAsText->SetEnabled(true);
}

// For edits that add or remove controls: new ones are hooked before the marks are drawn, and the
// selection is reported before the change.
void TFrameDesigner::StructureChanged() {
  HookControls();
  UpdateChrome();
  Fire(OnSelectionChanged);
  Fire(OnChanged);
}

// For edits that only move, size or reorder controls, so no hooking is needed. When the designer
// reports that nothing changed, OnChanged stays silent.
void TFrameDesigner::AfterArrange(bool AChanged) {
  if (!AChanged) return;
  UpdateChrome();
  Fire(OnChanged);
}

void TFrameDesigner::MenuCopy(TObject*) {
  if (FDesigner && !IsDragging()) FDesigner->CopySelected();
}

void TFrameDesigner::MenuCut(TObject*) {
  if (!FDesigner || IsDragging() || !FDesigner->CanCopySelected()) return;
  // With a handler assigned the host does the deleting, and copying must come first because the
  // selection may be gone afterwards. Without one the designer cuts by itself.
  if (OnDelete.Assigned()) {
    FDesigner->CopySelected();
    Fire(OnDelete);
  } else if (FDesigner->CutSelected()) {
    StructureChanged();
  }
}

void TFrameDesigner::MenuPaste(TObject*) {
  if (!FDesigner || IsDragging() || !FDesigner->CanPaste()) return;
  // Announced before the designer touches the tree, so that the old state can still be captured.
  // Only a successful paste goes on to StructureChanged.
  Fire(OnBeforeEdit);
  if (FDesigner->PasteAt(FLastSurfacePt)) StructureChanged();
}

void TFrameDesigner::MenuDuplicate(TObject*) {
  if (!FDesigner || IsDragging() || !FDesigner->CanCopySelected()) return;
  Fire(OnBeforeEdit);
  if (FDesigner->DuplicateSelected()) StructureChanged();
}

void TFrameDesigner::MenuAlign(TObject* Sender) {
  auto* mi = dynamic_cast<TMenuItem*>(Sender);
  if (!FDesigner || IsDragging() || !mi) return;
  const int tag = int(mi->Tag());
  // Keeps a tag outside the six align entries from being cast to an alignment.
  if (tag < 0 || tag > 5) return;
  Fire(OnBeforeEdit);
  AfterArrange(FDesigner->AlignSelected(TIDEAlignKind(tag)));
}

void TFrameDesigner::MenuSameWidth(TObject*) {
  if (!FDesigner || IsDragging()) return;
  Fire(OnBeforeEdit);
  AfterArrange(FDesigner->SameSizeSelected(true, false));
}

void TFrameDesigner::MenuSameHeight(TObject*) {
  if (!FDesigner || IsDragging()) return;
  Fire(OnBeforeEdit);
  AfterArrange(FDesigner->SameSizeSelected(false, true));
}

void TFrameDesigner::MenuDistH(TObject*) {
  if (!FDesigner || IsDragging()) return;
  Fire(OnBeforeEdit);
  AfterArrange(FDesigner->DistributeSelected(true));
}

void TFrameDesigner::MenuDistV(TObject*) {
  if (!FDesigner || IsDragging()) return;
  Fire(OnBeforeEdit);
  AfterArrange(FDesigner->DistributeSelected(false));
}

// The grid switches are view settings rather than edits, so they raise neither OnBeforeEdit nor
// OnChanged.
void TFrameDesigner::MenuSnapGrid(TObject*) {
  if (!FDesigner) return;
  FDesigner->SetSnapToGrid(!FDesigner->SnapToGrid());
  FLytCanvas->Repaint();
}

void TFrameDesigner::MenuAlignGrid(TObject*) {
  if (!FDesigner || IsDragging()) return;
  Fire(OnBeforeEdit);
  AfterArrange(FDesigner->SnapSelectedToGrid());
}

void TFrameDesigner::MenuShowGrid(TObject*) {
  if (!FDesigner) return;
  FDesigner->SetShowGrid(!FDesigner->ShowGrid());
  if (FDesigner->Surface()) FDesigner->Surface()->Repaint();
}

// The lock stops the arrow keys in DesignKeyDown; the menu's arranging commands do not consult it.
void TFrameDesigner::MenuLock(TObject*) {
  if (FDesigner) FLockControls = !FLockControls;
}

void TFrameDesigner::MenuBringToFront(TObject*) {
  if (!FDesigner || IsDragging()) return;
  Fire(OnBeforeEdit);
  AfterArrange(FDesigner->BringSelectedToFront());
}

void TFrameDesigner::MenuSendToBack(TObject*) {
  if (!FDesigner || IsDragging()) return;
  Fire(OnBeforeEdit);
  AfterArrange(FDesigner->SendSelectedToBack());
}

// The frame removes nothing itself: it asks the host through OnDelete, just as the Delete key
// does.
void TFrameDesigner::MenuDelete(TObject*) {
  if (IsDragging()) return;
  Fire(OnDelete);
}

void TFrameDesigner::MenuViewAsText(TObject*) {
  if (IsDragging()) return;
  Fire(OnViewAsText);
}

// ---- keyboard ----

void TFrameDesigner::DesignKeyDown(TObject*, quint16& Key, QChar& KeyChar, TShiftState Shift) {
  // Kept because consume sets Key to 0, and the arrow branch still has to know which key it was
  // after that.
  const quint16 k = Key;
  auto consume = [&] {
    Key = 0;
    KeyChar = QChar(0);
  };
  const bool plain = Shift.Mask() == kNoShift.Mask();
  const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt);
  if (Key == vkDelete && plain) {
    consume();
    if (!IsDragging()) Fire(OnDelete);
    return;
  }
  if (Key == vkF12 && plain) {
    consume();
    Fire(OnToggleCodeDesign);
    return;
  }
  // Escape works in two stages: with a class armed it only disarms it, and the next press clears
  // the selection. During a drag it is swallowed here without clearing anything.
  if (Key == vkEscape && plain) {
    consume();
    if (!FPendingClass.isEmpty())
      ClearPendingClass();
    else if (!IsDragging())
      ClearSelection();
    return;
  }
  const quint16 letter = quint16(Key >= 'a' && Key <= 'z' ? Key - 32 : Key);
  if (ctrl && !alt && letter == 'A') {
    consume();
    if (IsDragging()) return;
    if (FDesigner) FDesigner->SelectAll();
    // Select All never means the form, so its grips go even when there is no control to select.
    FShowFormGrips = false;
    UpdateChrome();
    Fire(OnSelectionChanged);
    return;
  }
  if ((Key == vkLeft || Key == vkRight || Key == vkUp || Key == vkDown) && FDesigner && !alt) {
    // Returns without consuming, so the arrow key still reaches the size box.
    if (SizeEditsFocused()) return;
    consume();
    // The key has been consumed by now, so with locked controls or during a drag the arrow does
    // nothing at all.
    if (FLockControls || IsDragging()) return;
    float step = 1;
    // Ctrl moves by one grid cell, or by 8 when the grid size is below 1: with grid size 0, Ctrl
    // and Right give dx = 8. Without Ctrl the step is 1.
    if (ctrl) step = FDesigner->GridSize() < 1 ? 8 : FDesigner->GridSize();
    float dx = 0, dy = 0;
    if (k == vkLeft) dx = -step;
    if (k == vkRight) dx = step;
    if (k == vkUp) dy = -step;
    if (k == vkDown) dy = step;
    Fire(OnBeforeEdit);
    // Shift resizes by the same step instead of moving, and combines with Ctrl for grid-sized
    // resizing.
    const bool changed = Shift.Contains(ssShift) ? FDesigner->ResizeSelected(dx, dy) : FDesigner->NudgeSelected(dx, dy);
    if (changed) {
      UpdateChrome();
      Fire(OnChanged);
    }
    return;
  }
  if (!ctrl) return;
  switch (letter) {
    case 'C':
      consume();
      MenuCopy(this);
      return;
    case 'D':
      consume();
      MenuDuplicate(this);
      return;
    case 'V':
      consume();
      MenuPaste(this);
      return;
    case 'X':
      consume();
      MenuCut(this);
      return;
    case 'Y':
      // The key is consumed only if someone handles redo; otherwise it stays available to other
      // handlers. During a drag it is swallowed without effect, and undo below works alike.
      if (OnRedo.Assigned()) {
        consume();
        if (!IsDragging()) Fire(OnRedo);
      }
      return;
    case 'Z':
      if (OnUndo.Assigned()) {
        consume();
        if (!IsDragging()) Fire(OnUndo);
      }
      return;
    default:
      return;
  }
}
