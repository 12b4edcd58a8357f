/*
 * Creates script forms with their standard top bar, shows and closes them, and draws the user
 * profile panel. FormCreateProc builds the form inside BeginUpdate, and the show calls end that
 * update, pin the chrome and record the form in the navigation history before it appears. Close,
 * key and back events are passed to TQvFormNavigation, and layout work goes to TQvFormChrome. The
 * global hooks tell the rest of the program that a form was created or shown, or that the profile
 * was asked for.
 */
#include "scriptapi/forms/form_services.h"

#include "components/forms/stand_ins.h"
#include "platform/kit/kitbutton.h"
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/animation.h"
#include "platform/ui/form.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/form_chrome.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/hooks/runtime_hooks.h"

namespace {

// The panel is found again by this name alone: opening looks it up to remove an older panel, and
// dismissing climbs the parents until it meets it.
const QString kBackdropName = QStringLiteral("QvUserProfilePanelBackdrop");

// The form's component of that name when it is a T; a new T with that name and parent when
// the name is free (a component of another class makes the new one fail on its name).
template <class T>
T* Ensure(TForm* form, const QString& name, TFmxObject* parent, bool& created) {
  TComponent* found = form->FindComponent(name);
  created = false;
  if (auto* t = dynamic_cast<T*>(found)) return t;
  auto* t = new T(form);
  try {
    t->SetName(name);
  } catch (...) {
    // The form already owns the new component at this point. Without this step a rejected name
    // would leave a nameless component on the form.
    TObject::Free(t);
    throw;
  }
  t->SetParent(parent);
  created = true;
  return t;
}

void CloseHandler(void*, TObject* sender, TCloseAction& action) {
  // The navigation takes the action as an int by reference, so it goes through a local copy and is
  // cast back for the form to act on.
  int a = int(action);
  TQvFormNavigation::ScriptFormCloseProc(dynamic_cast<TComponent*>(sender), a);
  action = TCloseAction(a);
}

void KeyDownHandler(void*, TObject* sender, quint16& key, QChar&, TShiftState) {
  TQvFormNavigation::DefaultFormKeyDownProc(sender, key);
}

TText* AddText(TComponent* owner, TFmxObject* parent, const QString& text, float x, float y, float w, float h,
               float size, TAlphaColor color) {
  auto* t = new TText(owner);
  t->SetParent(parent);
  t->SetBounds(x, y, w, h);
  t->SetHitTest(false);
  t->SetText(text);
  t->TextSettings()->Font()->SetSize(size);
  // A colour of 0 means "keep the default", so a fully transparent black cannot be asked for here.
  if (color) t->TextSettings()->SetFontColor(color);
  t->TextSettings()->SetHorzAlign(TTextAlign::Center);
  return t;
}

}  // namespace

TForm* TQvFormServices::FormCreateProc(const TClassInfo* formClass, TComponent* owner) {
  TForm* form = nullptr;
  // A class that is null, is not a form or has no factory falls through to a plain TForm, so the
  // caller gets a form in each of these cases.
  if (formClass && formClass->InheritsFrom(TForm::StaticClass()) && formClass->HasFactory())
    form = dynamic_cast<TForm*>(formClass->CreateInstance(owner));
  if (!form) form = new TForm(owner);
  // The handler below frees the form through this weak reference, so a form destroyed by one of
  // the steps is not freed twice.
  TWeakRef<TForm> guard(form);
  try {
    form->OnClose = TCloseEvent{};
    // Replaces a close handler set by the form's own constructor, and the next assignment does the
    // same for the key handler. Script forms thus close and react to keys through the navigation.
    static_cast<TMethod&>(form->OnClose) = TEventOf<TObject*, TCloseAction&>::Make(QvClassMethodData(), &CloseHandler);
    static_cast<TMethod&>(form->OnKeyDown) =
        TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(QvClassMethodData(), &KeyDownHandler);
    form->SetClientWidth(kClientWidth);
    form->SetClientHeight(kClientHeight);
    form->SetFormPosition(poScreenCenter);
    form->BeginUpdate();

    TQvFormChrome::EnsureSafeAreaSpacer(form);
    form->OnSafeAreaChanged = TNotifyEvent::Make(QvClassMethodData(), [](void*, TObject* s) { ScriptFormSafeAreaChangedProc(s); });
    TQvFormChrome::ApplyScriptFormSafeAreaInsets(form, TRectF());  // the desktop has no insets

    // Each Ensure call overwrites this flag, so it has to be tested before the next one. Hints and
    // cursors are set on new controls alone, which leaves a designed form's own settings in place,
    // while the click handlers are set either way.
    bool created = false;
    auto* bar = Ensure<TRectangle>(form, QStringLiteral("LytTopBar"), form, created);
    auto* back = Ensure<TButton>(form, QStringLiteral("BtnGoBack"), bar, created);
    if (created) {
      back->SetHint(QStringLiteral("Geri"));
      back->SetShowHint(true);
      back->SetCursor(crHandPoint);
    }
    back->OnClick = TNotifyEvent::Make(QvClassMethodData(), [](void*, TObject* s) { TQvFormNavigation::DefaultBtnGoBackClickProc(s); });
    auto* title = Ensure<TText>(form, QStringLiteral("LblFormTitle"), bar, created);
    if (created) title->SetHitTest(false);
    title->SetText(form->Caption());
    auto* menu = Ensure<TButton>(form, QStringLiteral("BtnFormMenu"), bar, created);
    if (created) {
      menu->SetHint(QStringLiteral("Menu"));
      menu->SetShowHint(true);
      menu->SetCursor(crHandPoint);
    }
    menu->OnClick = TNotifyEvent::Make(QvClassMethodData(), [](void*, TObject* s) { UserProfileMenuClickProc(s); });
    // The name is checked first because Ensure would throw if a component of another class held
    // it. Here any component of that name is accepted as it is.
    if (!form->FindComponent(QStringLiteral("BtnFormPictureShare"))) {
      auto* share = Ensure<TButton>(form, QStringLiteral("BtnFormPictureShare"), bar, created);
      share->SetVisible(false);
    }
    if (!form->FindComponent(QStringLiteral("FormQvListView"))) {
      auto* list = Ensure<TListView>(form, QStringLiteral("FormQvListView"), form, created);
      list->SetVisible(false);
    }
    TQvFormChrome::ApplyFormTopBarChrome(bar, back, menu, title);
    TQvFormChrome::PinFormChromeToTop(form);
    if (!form->FindComponent(QStringLiteral("FormWaiting"))) {
      auto* waiting = Ensure<TKitWaitingIndicator>(form, QStringLiteral("FormWaiting"), form, created);
      waiting->SetAlign(TAlignLayout::Center);
      waiting->SetActive(false);
      waiting->SetVisible(false);
    }
  } catch (...) {
    if (TForm* f = guard.Get()) TObject::Free(f);
    throw;
  }
  // Called last, so listeners see the form with its chrome complete.
  GComponentCreatedHook.Invoke(static_cast<TObject*>(form));
  return form;
}

namespace {
void PrepareShow(TForm* form) {
  // Ends the updates begun during creation. The chrome is pinned after that and before the form is
  // visible, and the history entry is made before the show.
  TQvFormChrome::EndUpdateRecursive(form);
  form->EndUpdate();
  TQvFormChrome::PinFormChromeToTop(form);
  TQvFormNavigation::PushFormNavHistory(form);
}
}  // namespace

void TQvFormServices::ShowScriptForm(TForm* form) {
  if (!form) return;
  PrepareShow(form);
  form->Show();
  GScriptFormShownHook.Invoke();
}

TModalResult TQvFormServices::ShowScriptFormModal(TForm* form, bool shownHook) {
  if (!form) return mrNone;
  PrepareShow(form);
  // ShowModal does not return until the form is closed, so the hook has to run before it. In
  // ShowScriptForm it can follow the show.
  if (shownHook) GScriptFormShownHook.Invoke();
  return form->ShowModal();
}

// Runs a form method by name, ignoring case, and tells the caller whether the name was handled;
// "QVSHOW" matches, while "Close" gives false. The modal result of RunModal is dropped.
bool TQvFormServices::RTMethodFormCase(TForm* form, const QString& name) {
  if (!form) return false;
  auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
  if (is("Show") || is("QvShow")) {
    ShowScriptForm(form);
  } else if (is("RunModal")) {
    ShowScriptFormModal(form, false);
  } else if (is("Hide") || is("QvHide")) {
    HideScriptForm(form);
  } else {
    return false;
  }
  return true;
}

void TQvFormServices::HideScriptForm(TForm* form) {
  // Closing instead of merely hiding lets the close handler run, so the navigation decides the
  // close action.
  if (form) form->Close();
}

void TQvFormServices::ScriptFormSafeAreaChangedProc(TObject* sender) {
  if (auto* form = dynamic_cast<TForm*>(sender)) TQvFormChrome::ApplyScriptFormSafeAreaInsets(form, TRectF());
}

void TQvFormServices::UserProfileMenuClickProc(TObject* sender) {
  auto* c = dynamic_cast<TComponent*>(sender);
  if (!c) return;
  // Only the direct owner is looked at. A control owned by something other than a form opens no
  // profile.
  if (auto* form = dynamic_cast<TForm*>(c->Owner())) GShowUserProfileHook.Invoke(static_cast<TComponent*>(form));
}

void TQvFormServices::UserProfilePanelDismissProc(TObject* sender) {
  // The search starts with the sender itself, so a click on the backdrop and one on the close
  // button inside the panel both lead to the backdrop.
  for (auto* o = dynamic_cast<TFmxObject*>(sender); o; o = o->Parent()) {
    if (o->Name().compare(kBackdropName, Qt::CaseInsensitive) != 0) continue;
    // The sender is inside the panel: hide it now, free it once its click has finished.
    if (auto* c = dynamic_cast<TControl*>(o)) c->SetVisible(false);
    // Clearing the name frees it at once. A panel opened before the queued deletion runs can then
    // take the name, and its lookup does not find the dying one.
    o->SetName(QString());
    // The form may be destroyed, and the backdrop with it, before the queue runs; the weak
    // reference is then empty and nothing is freed.
    TWeakRef<TFmxObject> ref(o);
    MainQueue::ForceQueue([ref] {
      if (TFmxObject* p = ref.Get()) TObject::Free(p);
    });
    return;
  }
}

void TQvFormServices::ShowUserProfilePanel(TForm* form, const QString& displayName, const QString& userGuid) {
  if (!form) return;
  if (TComponent* old = form->FindComponent(kBackdropName)) TObject::Free(old);
  QString name = displayName.trimmed();
  // A blank name gets this substitute before the avatar letter is taken, so the letter becomes "K"
  // and the circle is not empty.
  if (name.isEmpty()) name = QStringLiteral("Kullanıcı");
  const float w = form->ClientWidth(), h = form->ClientHeight();
  const auto dismiss = TNotifyEvent::Make(QvClassMethodData(), [](void*, TObject* s) { UserProfilePanelDismissProc(s); });

  auto* backdrop = new TRectangle(form);
  backdrop->SetName(kBackdropName);
  backdrop->SetParent(form);
  backdrop->SetAlign(TAlignLayout::Contents);
  backdrop->Fill()->SetKind(TBrushKind::Solid);
  backdrop->Fill()->SetColor(kProfileBackdropColor);
  backdrop->Stroke()->SetKind(TBrushKind::None);
  backdrop->OnClick = dismiss;
  backdrop->BringToFront();

  // The panel's parts belong to the backdrop, so freeing it removes them all.
  auto* panel = new TRectangle(backdrop);
  panel->SetParent(backdrop);
  panel->SetAlign(TAlignLayout::None);
  // Starts just outside the right edge, at x = w, for the slide below to bring in.
  panel->SetBounds(w, 0, kProfilePanelWidth, h);
  panel->Fill()->SetKind(TBrushKind::Solid);
  panel->Fill()->SetColor(0xFFFFFFFF);
  panel->Stroke()->SetKind(TBrushKind::None);
  panel->SetXRadius(0);
  panel->SetYRadius(0);

  auto* close = new TButton(backdrop);
  close->SetParent(panel);
  close->SetBounds(230, 10, 40, 40);
  close->SetStyledSettings(TStyledSettings{});
  close->SetText(QStringLiteral("X"));
  close->SetCursor(crHandPoint);
  // The backdrop and this button are the two places that dismiss the panel; the panel itself gets
  // no click handler.
  close->OnClick = dismiss;

  auto* avatar = new TRectangle(backdrop);
  avatar->SetParent(panel);
  avatar->SetBounds(104, 70, 72, 72);
  // Half of the 72 side, which turns the square into a circle. Its centre lies at 104 + 36 = 140,
  // the same as that of the texts at 16 + 248 / 2.
  avatar->SetXRadius(36);
  avatar->SetYRadius(36);
  avatar->Fill()->SetKind(TBrushKind::Solid);
  avatar->Fill()->SetColor(kAvatarColor);
  avatar->Stroke()->SetKind(TBrushKind::None);
  avatar->SetHitTest(false);
  auto* initial = new TText(backdrop);
  initial->SetParent(avatar);
  initial->SetAlign(TAlignLayout::Client);
  initial->SetHitTest(false);
  initial->SetText(name.left(1).toUpper());
  initial->TextSettings()->Font()->SetSize(28);
  initial->TextSettings()->SetFontColor(0xFFFFFFFF);
  initial->TextSettings()->SetHorzAlign(TTextAlign::Center);
  initial->TextSettings()->SetVertAlign(TTextAlign::Center);

  TText* nameText = AddText(backdrop, panel, name, 16, 152, 248, 26, 16, 0);
  nameText->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  AddText(backdrop, panel, QStringLiteral("Kullanıcı GUID"), 16, 182, 248, 18, 10.5f, 0xFF808080);
  TText* guid = AddText(backdrop, panel, userGuid, 16, 202, 248, 34, 10.5f, 0);
  guid->SetWordWrap(true);

  auto* slide = new TFloatAnimation(backdrop);
  slide->SetParent(panel);
  slide->SetPropertyName(QStringLiteral("Position.X"));
  slide->SetStartValue(w);
  // Ends with the panel's right edge on the form's right edge. For a form 400 wide the panel moves
  // from 400 to 400 - kProfilePanelWidth.
  slide->SetStopValue(w - kProfilePanelWidth);
  slide->SetDuration(kProfileSlideSeconds);
  slide->Start();
}
