/*
 * Runs a top-level window: its frame and placement, focus and key routing, and the close and modal
 * protocols. Window events arrive through TFormPeer, which turns a close request into Close and
 * activation changes into Activated and Deactivated. Close hides, minimizes or releases the form,
 * but for a modal one it only records a result, which the loop in ShowModal picks up. RouteKeyDown
 * passes a key through the form and its controls and falls back to SelectNext for Tab.
 */
#include "platform/ui/form.h"

#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/brushobject.h"
#include "platform/ui/controlpeer.h"
#include "platform/ui/desktop.h"

#include <QApplication>
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {
// The window of a form: the window manager's close goes through the form's close protocol.
class TFormPeer : public TControlPeer {
protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate)
      if (auto* form = dynamic_cast<TForm*>(Control())) {
        // Exceptions must not travel through Qt's event dispatch, so those of the handlers end
        // here and go to the application.
        try {
          if (e->type() == QEvent::WindowActivate)
            form->Activated();
          else
            form->Deactivated();
        } catch (...) {
          Application()->HandleException(form, std::current_exception());
        }
      }
    return TControlPeer::event(e);
  }

  void closeEvent(QCloseEvent* e) override {
    // Ignored up front, so Qt does not close the window by itself; the form's Close decides, and
    // OnCloseQuery can refuse.
    e->ignore();
    auto* form = dynamic_cast<TForm*>(Control());
    if (!form) return;
    try {
      form->Close();
    } catch (...) {
      Application()->HandleException(form, std::current_exception());
    }
  }
};
}  // namespace

TForm::TForm(TComponent* AOwner)
    : TControl(AOwner, new TFormPeer), FFill(std::make_unique<TBrush>(TBrushKind::None, 0xFFFFFFFF)) {
  // Each change of the brush also updates whether the form is registered as a user of brush
  // resources, since its kind may have changed to or from Resource.
  FFill->OnChanged = [this] {
    SetBrushResourceUser(this, FFill->Kind() == TBrushKind::Resource);
    Repaint();
  };
  SetVisible(false);
  SetClipChildren(true);
  SetCanFocus(true);
  // SetBounds is virtual, but during construction the TForm version runs, even for a descendant
  // that overrides it.
  SetBounds(0, 0, 640, 480);
  Screen()->AddForm(this);
}

TForm::~TForm() {
  SetBrushResourceUser(this, false);
  // The brush outlives this body as a member, so its callback, which captures the form, is cut
  // first.
  FFill->OnChanged = nullptr;
  // Either lookup may give null, and then there is nothing to sign off from.
  if (TScreen* screen = ExistingScreen()) screen->RemoveForm(this);
  if (TApplication* app = ExistingApplication(); app && app->MainForm() == this) app->SetMainForm(nullptr);
}

QString TForm::Caption() const { return Peer()->windowTitle(); }
void TForm::SetCaption(const QString& value) { Peer()->setWindowTitle(value); }

void TForm::UpdatePeerVisibility() {
  // Read before the peer changes, so that only a real transition fires OnShow or OnHide; a
  // repeated call with the same state fires neither.
  const bool was = Peer()->isVisible();
  Peer()->setVisible(Visible());
  if (Visible() && !was) {
    Screen()->FormShown(this);
    DoShow();
  } else if (!Visible() && was) {
    DoHide();
  }
}

void TForm::DoShow() { OnShow.Invoke(this); }

void TForm::Paint(QPainter& painter) {
  // A resource brush is looked up at each paint; when none is found, no background is drawn.
  const TBrush* fill = FFill->Kind() == TBrushKind::Resource ? FindBrushResource(this, FFill->Resource()) : FFill.get();
  if (fill && fill->IsVisible()) painter.fillRect(LocalRect(), fill->ToQBrush(LocalRect()));
}

void TForm::Activated() {
  Screen()->FormShown(this);
  OnActivate.Invoke(this);
}

void TForm::Deactivated() { OnDeactivate.Invoke(this); }

float TForm::FormWidth() const {
  // The frame is the difference between outer and client geometry: 656 against 640 gives 16. It is
  // 0 while the two are equal.
  const int frame = Peer()->frameGeometry().width() - Peer()->geometry().width();
  return Width() + float(std::max(0, frame));
}

float TForm::FormHeight() const {
  const int frame = Peer()->frameGeometry().height() - Peer()->geometry().height();
  return Height() + float(std::max(0, frame));
}

// Takes the frame off the outer width: with a frame of 16, asking for 800 sets a client width of
// 784.
void TForm::SetFormWidth(float v) { SetWidth(v - (FormWidth() - Width())); }
void TForm::SetFormHeight(float v) { SetHeight(v - (FormHeight() - Height())); }

void TForm::SetWindowState(TWindowState v) {
  FWindowState = v;
  // While the form is hidden the state is only remembered; Show applies it.
  if (!Visible()) return;
  switch (v) {
    case wsMinimized: Peer()->showMinimized(); break;
    case wsMaximized: Peer()->showMaximized(); break;
    default: Peer()->showNormal(); break;
  }
}

void TForm::SetBorderStyle(TFmxFormBorderStyle v) {
  FBorderStyle = v;
  UpdateWindowFlags();
}

bool TForm::HasFixedBorder() const {
  return FBorderStyle == TFmxFormBorderStyle::Single || FBorderStyle == TFmxFormBorderStyle::ToolWindow;
}

// With x = 10.4 and w = 100.3 the edges round to 10 and 111, so a fixed window gets 101 pixels,
// where rounding the width alone would give 100. Negative sizes count as 0.
void TForm::SetBounds(float x, float y, float w, float h) {
  // The window's limits move first, or they would hold the peer at its old size.
  // (Rounded as the peer's geometry is: by its edges.)
  if (HasFixedBorder())
    Peer()->setFixedSize(std::max(0, qRound(x + std::max(0.0f, w)) - qRound(x)), std::max(0, qRound(y + std::max(0.0f, h)) - qRound(y)));
  TControl::SetBounds(x, y, w, h);
}

void TForm::SetBorderIcons(TBorderIcons v) {
  FBorderIcons = v;
  UpdateWindowFlags();
}

void TForm::UpdateWindowFlags() {
  Qt::WindowFlags f = Qt::Window;
  switch (FBorderStyle) {
    case TFmxFormBorderStyle::None: f |= Qt::FramelessWindowHint; break;
    case TFmxFormBorderStyle::ToolWindow:
    // Assigned, not or-ed in, because Qt::Tool is a window type of its own and takes the place of
    // Qt::Window.
    case TFmxFormBorderStyle::SizeToolWin: f = Qt::Tool; break;
    default: break;
  }
  if (FBorderStyle != TFmxFormBorderStyle::None) {
    // CustomizeWindowHint switches off the default title bar buttons, so each wanted one has to be
    // named below.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderIcons.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (FBorderIcons.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
    // Of the bordered styles only Sizeable gets a maximize button, whatever the icons say.
    if (FBorderIcons.Contains(biMaximize) && FBorderStyle == TFmxFormBorderStyle::Sizeable) f |= Qt::WindowMaximizeButtonHint;
    if (FBorderIcons.Contains(biHelp)) f |= Qt::WindowContextHelpButtonHint;
  }
  // setWindowFlags hides a visible window, so its visibility is noted here and restored at the
  // end.
  const bool wasVisible = Peer()->isVisible();
  if (Peer()->windowFlags() == f) return;
  Peer()->setWindowFlags(f);
  if (HasFixedBorder())
    Peer()->setFixedSize(Peer()->size());
  else
    Peer()->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Peer()->setMinimumSize(0, 0);
  if (wasVisible) Peer()->show();
}

void TForm::SetStyleBook(TComponent* v) {
  if (v == FStyleBook) return;
  // The looks either book defines are re-applied: the old book's go back to the built-ins,
  // the new book's take its styles.
  QStringList styles, texts;
  // Either pointer may be null or something other than a style book; the cast skips those.
  for (TComponent* b : {FStyleBook, v})
    if (const auto* book = dynamic_cast<const TStyleBook*>(b)) styles << book->StyleNames(), texts << book->TextStyleNames();
  // The free notification moves along with the pointer, so that Notification can clear FStyleBook
  // when the current book goes.
  if (FStyleBook) FStyleBook->RemoveFreeNotification(this);
  FStyleBook = v;
  if (v) v->FreeNotification(this);
  BrushResourcesChanged();
  // A look defined by both books was collected twice.
  styles.removeDuplicates();
  texts.removeDuplicates();
  RelookStyledControls(this, styles, texts);
}

void TForm::Notification(TComponent* AComponent, TOperation operation) {
  TControl::Notification(AComponent, operation);
  // A style book takes itself off its forms while it is whole (its destructor); this is for
  // the one that is not.
  if (operation == opRemove && AComponent == FStyleBook) {
    FStyleBook = nullptr;
    BrushResourcesChanged();
  }
}

void TForm::ApplyFormPosition() {
  QRectF area;
  switch (FFormPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // A form that is itself the main form, or whose owner is not a form, falls through to the
      // primary screen.
      TForm* other = FFormPosition == poMainFormCenter ? Application()->MainForm() : dynamic_cast<TForm*>(Owner());
      if (other && other != this)
        area = other->BoundsRect();
      else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
      break;
    }
    default: return;
  }
  // Still empty when there is no screen or the other form has no size; the form then stays where
  // it is.
  if (area.isEmpty()) return;
  // An area of 1920 x 1040 at the origin puts a 640 x 480 form at (640, 280).
  SetBounds(float(area.left() + (area.width() - Width()) / 2), float(area.top() + (area.height() - Height()) / 2), Width(), Height());
}

TControl* TForm::ActiveControl() const {
  // The focus may sit in a plain widget inside a control's peer, so the walk goes up to the
  // nearest peer that has a control.
  for (QWidget* w = Peer()->focusWidget(); w; w = w->parentWidget()) {
    if (auto* peer = dynamic_cast<TControlPeer*>(w); peer && peer->Control()) {
      TControl* c = peer->Control();
      // Focus on the form itself counts as no active control.
      if (c == this) return nullptr;
      return c->ParentForm() == this ? c : nullptr;
    }
  }
  return nullptr;
}

void TForm::SetActiveControl(TControl* c) {
  // Null, a control of another form or one that cannot take the focus now is ignored; the present
  // focus stays.
  if (c && c->ParentForm() == this && c->CanFocusNow()) c->SetFocus();
}

namespace {
// Depth first in TabOrder (stable: -1 keeps the child order).
void CollectTabList(const TControl* parent, QList<TControl*>& out) {
  QList<TControl*> kids;
  // A hidden or disabled child drops out together with everything below it.
  for (int i = 0; i < parent->ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(parent->Children(i)); c && c->Visible() && c->Enabled()) kids.append(c);
  QList<int> order;
  // Unset orders get keys from the child count upwards: TabOrder -1, 1, 0 gives keys 3, 1, 0, so
  // the third child comes first and the first child last.
  for (int i = 0; i < kids.size(); ++i) order.append(kids[i]->TabOrder() < 0 ? int(kids.size()) + i : kids[i]->TabOrder());
  QList<int> idx;
  for (int i = 0; i < kids.size(); ++i) idx.append(i);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return order[a] < order[b]; });
  for (int i : idx) {
    TControl* c = kids[i];
    // A child that is no tab stop itself still contributes its descendants, which follow it
    // directly.
    if (c->CanFocus() && c->TabStop()) out.append(c);
    CollectTabList(c, out);
  }
}

// Handlers get both values by reference and mark a key as consumed by clearing both; a key code of
// 0 with a character left is still live.
bool Stopped(quint16 key, QChar ch) { return key == 0 && ch.isNull(); }

// DialogKey over the controls, depth first in child order; false once one zeroes the key.
bool DialogKeyOver(TControl* parent, TControl* skip, quint16& key, TShiftState shift) {
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(parent->Children(i));
    if (!c || !c->Visible() || !c->Enabled()) continue;
    // The skipped control has already had its DialogKey from RouteKeyDown, but its children are
    // still asked.
    if (c != skip) {
      c->DialogKey(key, shift);
      if (key == 0) return false;
    }
    if (!DialogKeyOver(c, skip, key, shift)) return false;
  }
  return true;
}
}  // namespace

QList<TControl*> TForm::TabList() const {
  QList<TControl*> out;
  CollectTabList(this, out);
  return out;
}

TControl* TForm::SelectNext(TControl* from, bool forward) {
  const QList<TControl*> list = TabList();
  if (list.isEmpty()) return nullptr;
  qsizetype i = list.indexOf(from);
  // A start outside the list, null included, makes the first step land on the first entry going
  // forward and on the last going back.
  if (i < 0) i = forward ? -1 : 0;
  const qsizetype n = list.size();
  for (qsizetype step = 1; step <= n; ++step) {
    // The remainder keeps its sign in C++, hence the added n: going back from 0 among 3 gives -1,
    // then 2. The last step returns to the start, so a lone control can be focused again.
    TControl* c = list[((i + (forward ? step : -step)) % n + n) % n];
    if (c->CanFocusNow()) {
      c->SetFocus();
      return c;
    }
  }
  return nullptr;
}

bool TForm::RouteKeyDown(TControl* source, quint16& key, QChar& keyChar, TShiftState shift,
                         const std::function<bool()>& native) {
  // Key and character are passed on by reference, so a change made by one handler is what the
  // later stages see.
  KeyDown(key, keyChar, shift);  // the form's own OnKeyDown sees every key first
  if (Stopped(key, keyChar)) return true;
  if (source && source != this) {
    source->KeyDown(key, keyChar, shift);
    if (Stopped(key, keyChar)) return true;
    // Tab is withheld from the native editor, which leaves it to the focus movement below.
    if (native && key != VirtualKeys::vkTab && native()) return true;
  }
  // DialogKey works on key codes alone, so a press with only a character skips this stage, and
  // from here a zero key is enough to stop.
  if (key != 0) {
    if (source && source != this) {
      source->DialogKey(key, shift);
      if (key == 0) return true;
    }
    if (!DialogKeyOver(this, source, key, shift)) return true;
  }
  if (key == VirtualKeys::vkTab && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
    SelectNext(source == this ? nullptr : source, !shift.Contains(ssShift));
    // Tab counts as taken even when no control could accept the focus.
    return true;
  }
  return false;
}

void TForm::VirtualKeyboardChanged(bool shown, const TRectF& bounds) {
  if (shown)
    OnVirtualKeyboardShown.Invoke(this, true, bounds);
  else
    OnVirtualKeyboardHidden.Invoke(this, false, bounds);
}

void TForm::SafeAreaChanged() { OnSafeAreaChanged.Invoke(this); }
void TForm::DoHide() { OnHide.Invoke(this); }

void TForm::Show() {
  // A form already on screen keeps its place; showing it again only brings it forward.
  if (!Visible()) ApplyFormPosition();
  SetVisible(true);
  // Has to follow SetVisible, since SetWindowState leaves a hidden window alone.
  if (FWindowState != wsNormal) SetWindowState(FWindowState);
  // The offscreen platform (headless runs) cannot raise windows and says so on every call.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) Peer()->raise();
  Peer()->activateWindow();
  // UpdatePeerVisibility reports only a change from hidden to shown; this call also covers a form
  // that was visible all along.
  Screen()->FormShown(this);
}

void TForm::Hide() { SetVisible(false); }

bool TForm::CloseQuery() {
  // Closing is allowed unless a handler says otherwise.
  bool canClose = true;
  OnCloseQuery.Invoke(this, canClose);
  return canClose;
}

void TForm::DoClose(TCloseAction& action) { OnClose.Invoke(this, action); }

void TForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (FModal) {
    // Leaving mrNone would keep the modal loop running, so a plain close becomes mrCancel; a
    // result set earlier is kept. Hiding and freeing are left to ShowModal.
    if (FModalResult == mrNone) FModalResult = mrCancel;
    if (action == caFree) FFreeAfterModal = true;
    return;
  }
  // For the main form every action other than caNone ends the application, caMinimize included.
  if (Application()->MainForm() == this) {
    Application()->Terminate();
    Hide();
    return;
  }
  switch (action) {
    case caFree: Release(); break;
    case caMinimize: Peer()->showMinimized(); break;
    default: Hide(); break;
  }
}

void TForm::Release() {
  Hide();
  // The form may be freed by other means before the queued call runs, or be released twice; the
  // weak reference then gives null and nothing is freed again.
  TWeakRef<TForm> self(this);
  MainQueue::ForceQueue([self] {
    if (TForm* f = self.Get()) TObject::Free(f);
  });
}

TModalResult TForm::ShowModal() {
  if (FModal || Visible()) throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
  // Handlers run by the message loop can free this form, so the weak reference is checked before
  // members are read again.
  TWeakRef<TForm> self(this);
  // The modal state is set up before Show, because an OnShow handler may already call Close or set
  // a result.
  FModal = true;
  FFreeAfterModal = false;
  FModalResult = mrNone;
  // Qt applies a change of modality only when a window is next shown, so it is set before Show
  // here and reset after Hide below.
  Peer()->setWindowModality(Qt::ApplicationModal);
  Show();
  // The loop stops when the form is gone, has a result or is hidden, or when the application
  // terminates. The weak reference is tested first because the next tests read members.
  TApplication* app = Application();
  while (self.Get() && FModalResult == mrNone && Visible() && !app->Terminated()) app->HandleMessage();
  if (!self.Get()) return mrCancel;
  // Reached without a result when the form was hidden directly or the application is ending.
  if (FModalResult == mrNone) FModalResult = mrCancel;
  FModal = false;
  Hide();
  Peer()->setWindowModality(Qt::NonModal);
  const TModalResult result = FModalResult;
  // Release only queues the freeing, so the form still exists while this method returns.
  if (FFreeAfterModal) Release();
  return result;
}

void TForm::Loaded() {
  TControl::Loaded();
  OnCreate.Invoke(this);
}

// The Width and Height registered here are the outer size, unlike the C++ methods of those names,
// which give the client size. They are not stored; ClientWidth and ClientHeight carry the size
// instead.
QV_CLASS(TForm, TControl)
  .Factory(ComponentFactory<TForm>())
  .Constructor("Create", [](TComponent* AOwner) { return new TForm(AOwner); }).Params({"AOwner"})
  .Constructor("CreateNew", [](TComponent* AOwner) { return TForm::CreateNew(AOwner); }).Params({"AOwner"})
  .Method("SelectNext", &TForm::SelectNext).Params({"AFrom", "AForward"})
  .Property("Caption", &TForm::Caption, &TForm::SetCaption).Published().Default("")
  // Form texts carry the height first, and both at every value: a new form is not 0 x 0.
  .Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight).Published()
      .StoredWhen([](const TForm&) { return true; })
  .Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth).Published()
      .StoredWhen([](const TForm&) { return true; })
  .Property("Size", &TForm::Size, &TForm::SetSize).Stored(false)
  .Property("Visible", &TForm::Visible, &TForm::SetVisible).Published().Default(false)
  .Property("CanFocus", &TForm::CanFocus, &TForm::SetCanFocus).Published().Default(true)
  .Property("ClipChildren", &TForm::ClipChildren, &TForm::SetClipChildren).Published().Default(true)
  .Property("Width", &TForm::FormWidth, &TForm::SetFormWidth).Stored(false)
  .Property("Height", &TForm::FormHeight, &TForm::SetFormHeight).Stored(false)
  .Property("Left", &TForm::Left, &TForm::SetLeft).Published().Default(0.0)
  .Property("Top", &TForm::Top, &TForm::SetTop).Published().Default(0.0)
  .Property("Position", &TForm::FormPosition, &TForm::SetFormPosition).Published().Default(int(poDefaultPosOnly))
  .Property("WindowState", &TForm::WindowState, &TForm::SetWindowState).Published().Default(int(wsNormal))
  .Property("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle).Published().Default(int(TFmxFormBorderStyle::Sizeable))
  .Property("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons).Published()
      .Default(qint64(TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Mask()))
  .Property("StyleBook", &TForm::StyleBook, &TForm::SetStyleBook).Published()
  .Property("Fill", &TForm::Fill, &TForm::SetFill).Published()
  .Property("ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl)
  .Property("OnDeactivate", &TForm::OnDeactivate, &TForm::OnDeactivate).Published()
  .Property("OnSafeAreaChanged", &TForm::OnSafeAreaChanged, &TForm::OnSafeAreaChanged).Published()
  .Property("OnVirtualKeyboardShown", &TForm::OnVirtualKeyboardShown, &TForm::OnVirtualKeyboardShown).Published()
  .Property("OnVirtualKeyboardHidden", &TForm::OnVirtualKeyboardHidden, &TForm::OnVirtualKeyboardHidden).Published()
  .Property("ModalResult", &TForm::ModalResult, &TForm::SetModalResult)
  .Property("OnActivate", &TForm::OnActivate, &TForm::OnActivate).Published()
  .Property("OnClose", &TForm::OnClose, &TForm::OnClose).Published()
  .Property("OnCloseQuery", &TForm::OnCloseQuery, &TForm::OnCloseQuery).Published()
  .Property("OnCreate", &TForm::OnCreate, &TForm::OnCreate).Published()
  .Property("OnDestroy", &TForm::OnDestroy, &TForm::OnDestroy).Published()
  .Property("OnHide", &TForm::OnHide, &TForm::OnHide).Published()
  .Property("OnShow", &TForm::OnShow, &TForm::OnShow).Published()
  .Method("Show", &TForm::Show)
  .Method("Hide", &TForm::Hide)
  .Method("Close", &TForm::Close)
  .Method("Release", &TForm::Release)
  .Method("ShowModal", &TForm::ShowModal)
  .Method("CloseQuery", &TForm::CloseQuery)
QV_END_CLASS
