#pragma once
// Creating, showing and hiding script forms, and the user profile panel of the menu button.
// A form made here keeps its update state until a show path ends it, is freed when closed
// (the free waits for the running event), and leaves the navigation stack on close.

#include "platform/ui/uitypes.h"

#include <QString>

class TClassInfo;
class TComponent;
class TForm;
class TObject;

class TQvFormServices {
public:
  static constexpr float kClientWidth = 707;
  static constexpr float kClientHeight = 760;
  static constexpr float kProfilePanelWidth = 280;
  static constexpr float kProfileSlideSeconds = 0.22f;
  static constexpr quint32 kProfileBackdropColor = 0x59000000;
  static constexpr quint32 kAvatarColor = 0xFF6C5CE7;

  // A new script form of `formClass` (a TForm descendant with a factory; otherwise TForm),
  // owned by `owner`, with the whole shell; the component-created hook hears it.
  static TForm* FormCreateProc(const TClassInfo* formClass, TComponent* owner);

  // "Show", "Run", "qvShow" and the member "RunModal": ends the update state, pins the
  // chrome, pushes the form and shows it modeless; the form-shown hook hears it.
  static void ShowScriptForm(TForm* form);
  // The same preparation, then a modal show; returns the modal result. The form-shown hook
  // hears it unless `shownHook` is false.
  static TModalResult ShowScriptFormModal(TForm* form, bool shownHook = true);
  // The form names of "qvRTMethod" (any letter case): "Show"/"QvShow" as ShowScriptForm,
  // "RunModal" a modal show without the form-shown hook (its result dropped), "Hide"/"QvHide"
  // the close protocol. False for any other name (the caller looks it up as a method).
  static bool RTMethodFormCase(TForm* form, const QString& name);
  // "Hide", "qvHide", "Close": the close protocol (a form made here is freed).
  static void HideScriptForm(TForm* form);

  static void ScriptFormSafeAreaChangedProc(TObject* sender);

  // The menu button: asks the profile hook to show the panel for the sender's form.
  static void UserProfileMenuClickProc(TObject* sender);
  // Frees the panel the sender is in (its backdrop); the free waits for the running event.
  static void UserProfilePanelDismissProc(TObject* sender);
  static void ShowUserProfilePanel(TForm* form, const QString& displayName, const QString& userGuid);
};
