#pragma once
// Small service classes older scripts create: the script console, the device manager and the
// word-game service. Their error and log texts are Turkish only.

#include "components/legacy/string_list_object.h"
#include "platform/component/component.h"

#include <memory>

class TForm;

// The script console: its lines go to the runtime log as script lines.
class TqvConsole : public TComponent {
  QV_OBJECT(TqvConsole)
  explicit TqvConsole(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TqvConsole() override;

  QString HeaderText() const { return FHeaderText; }
  QString LanguageStyle() const { return FLanguageStyle; }
  bool IsReadOnly() const { return FIsReadOnly; }
  TForm* ConsoleForm() const { return FConsoleForm; }
  void SetConsoleForm(TForm* form);

  void SetHeaderText(const QString& text) { FHeaderText = text; }
  void SetLanguageStyle(const QString& language) { FLanguageStyle = language; }
  // To the script log hook when installed; else nothing.
  void Text(const QString& text);
  void AddException(const QString& message);
  // Stores the flag and shows the attached form (nothing attaches one here).
  void Show(bool isReadOnly);

protected:
  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  QString FHeaderText, FLanguageStyle;
  bool FIsReadOnly = false;
  TForm* FConsoleForm = nullptr;
};

// The process-wide console scripts know as "Console" until the global object takes the name.
// Made by the script API's start-up and freed at its end; null outside.
TqvConsole* QvLegacyConsole();
void QvCreateLegacyConsole();
void QvFreeLegacyConsole();

class TqvDeviceManager : public TPersistent {
  QV_OBJECT(TqvDeviceManager)
  TqvDeviceManager();
  ~TqvDeviceManager() override;

  // One line per contact: "name surname|phone".
  TStringListObject* ContactsList() const { return FContactsList.get(); }
  // Copies the lines of `list`; null clears them.
  void SetContactsList(TStringListObject* list);

  // Nothing vibrates here: the call is logged. A time of 0 or less raises.
  void Vibrate(qint32 milliseconds);
  // The charge of the first battery in percent, else "unavailable".
  QString BatteryStatus() const;
  // No address book here: the list stays as it is and the routine is called once, later,
  // through the routine-call hook. An empty routine name raises.
  void GetAddressBookContacts(const QString& onAfterListProc);
  // Adds the contact, or replaces the line that has the same phone number.
  void SetAddressBookContact(const QString& name, const QString& surname, const QString& phoneNumber);

  // Tests: where the power supplies are listed (empty: the system's own folder).
  static void SetPowerSupplyRootForTesting(const QString& folder);

private:
  std::unique_ptr<TStringListObject> FContactsList;
  QString FCallOnAfterListProcName;
};

class TqvGameEngine : public TPersistent {
  QV_OBJECT(TqvGameEngine)
  TqvGameEngine() = default;
  // "GETWORD:N" (2 ≤ N ≤ 11) with empty data or "forkids": a random word of N characters and
  // its meaning as {"Word":…,"MeanText":…}.
  QString WordService(const QString& command, const QString& data) const;
  // The word table's entries ("word|meaning").
  static QStringList WordTable();
};
