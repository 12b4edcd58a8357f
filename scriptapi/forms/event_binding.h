#pragma once

#include <functional>
// Binding component and form events to script routines by name: "AddNewEvent" picks the
// event by a kind number; each binding is a slot owned by the form that writes the event's
// data into the form's event state and then calls the routine (or runs inline code).
//
// A slot keeps a weak reference to its machine and does nothing once the machine is gone.
// Rebinding an event replaces the handler; the old slot stays until the form goes.

#include "platform/component/component.h"
#include "platform/component/weakref.h"
#include "platform/rtl/variant.h"

#include <QString>

class QObject;
class TForm;
class TwsVirtualMachine;
class TwsMachineUnit;

class TQvScriptEventSlot : public TComponent {
  QV_OBJECT(TQvScriptEventSlot)
  TQvScriptEventSlot(TComponent* AOwner, TwsVirtualMachine* AMachine, TForm* AForm, const QString& AProcName,
                     bool AIsGridRowClick, TObject* ABoundControl);
  explicit TQvScriptEventSlot(TComponent* AOwner = nullptr)
      : TQvScriptEventSlot(AOwner, nullptr, nullptr, QString(), false, nullptr) {}
  ~TQvScriptEventSlot() override;

  QString ProcName() const { return FProcName; }
  TForm* Form() const;
  // The machine while it lives; null once it is gone.
  TwsVirtualMachine* Machine() const;
  // Listens to the application: 17 hidden or suspended, 18 about to quit.
  void StartApplicationEventNotifications(int kind);
  int ApplicationEventKind() const { return FApplicationEventKind; }

  // The slot's entries: each writes the event state, then invokes the routine.
  void Notify(TObject* sender);
  void InvokeRoutine(TObject* sender, bool passSender, qint32 col = -1, qint32 row = -1);

  // For the bindings (the handler's data is the slot).
  static void NotifyProc(void* slot, TObject* sender);
  static void NotifySensorChoosingProc(void* slot, TObject* sender);
  static void NotifyItemClickProc(void* slot, TObject* sender, class TListViewItem* item);
  static void NotifyMouseButtonProc(void* slot, TObject* sender, int button, quint32 shift, float x, float y);
  static void NotifyMouseMoveProc(void* slot, TObject* sender, quint32 shift, float x, float y);
  static void NotifyKeyProc(void* slot, TObject* sender, quint16& key, QChar& keyChar, quint32 shift);
  static void NotifyFormCloseProc(void* slot, TObject* sender, int& action);
  static void NotifyFormCloseQueryProc(void* slot, TObject* sender, bool& canClose);
  static void NotifyCellClickProc(void* slot, TObject* sender, TObject* column, qint32 row);
  static void NotifyGestureProc(void* slot, TObject* sender, qint32 gestureId);
  static void NotifyMQTTMessageProc(void* slot, TObject* sender, const QString& topic, const QString& payload,
                                    const QString& clientId);
  static void NotifyVirtualKeyboardProc(void* slot, TObject* sender, bool shown, float left, float top, float right,
                                        float bottom);
  static void NotifyQRCodeProc(void* slot, TObject* sender, class TBitmap* bitmap);
  static void NotifyWebBeforeNavigateProc(void* slot, TObject* sender, const QString& url, bool& cancel);
  static void NotifyWebNavigateCompleteProc(void* slot, TObject* sender, const QString& url, bool success,
                                            qint32 errorCode);

  // Set by the script API, which knows the Pro grid and the global object: the selected
  // (column, row) of a Pro grid sender (false for any other sender), and the hand-over of a
  // drawn QR code to the shared bitmap.
  static std::function<bool(TObject* sender, qint32& col, qint32& row)> GridSelection;
  static std::function<void(const class TBitmap* bitmap)> AssignSharedBitmap;

private:
  TwsVirtualMachine* FMachine = nullptr;
  TwsMachineUnit* FUnit = nullptr;
  TWeakRef<TForm> FForm;
  QString FProcName;
  bool FIsGridRowClick = false;
  TWeakRef<TObject> FBoundControl;
  int FApplicationEventKind = 0;
  QObject* FAppListener = nullptr;
};

class TQvEventBinding {
public:
  // "AddNewEvent": binds event `kind` of `control` to `procName` for `form`, called from
  // `machine` (the calling unit's). Unknown kinds do nothing.
  static void AddNewEvent(TwsVirtualMachine* machine, TForm* form, TComponent* control, int kind,
                          const QString& procName);
  // A text counts as code when, trimmed, it holds "(", ";" or "=" or begins with "begin".
  static bool IsCode(const QString& text);
  // Runs inline handler code for the form: in the running machine, else in a temporary unit
  // wrapped for its language.
  static void RunInlineCode(TwsVirtualMachine* machine, TForm* form, const QString& code);
};
