#pragma once
// TBasisControl: a plain control of older scripts that records the last event kind given to
// it with a text (its code); scripts read both back. OwnerForm is the form that owned it at
// creation while that form still owns it (so it never names a form that is gone), else nil.

#include "platform/ui/control.h"

class TForm;

// The kinds a basis control records, ordinals 0..39 (the legacy registry also publishes them
// as integer constants of the same names).
enum TBasisEvent {
  tbeOnClick, tbeOnEnter, tbeOnExit, tbeOnItemClick, tbeOnChange, tbeOnChangeTracking, tbeOnGetQRCode,
  tbeOnTimer, tbeOnFormResize, tbeOnFormActivate, tbeOnFormClose, tbeOnFormCloseQuery, tbeOnFormDeactivate,
  tbeOnFormHide, tbeOnFormShow, tbeOnFormKeyDown, tbeOnFormKeyUp, tbeOnFormBackground, tbeOnFormTerminate,
  tbeOnMotionSensorChoosing, tbeOnMotionSensorStateChanged, tbeOnMQTTStatusChanged, tbeOnMQTTPublishReceived,
  tbeOnVirtualKeyboardShown, tbeOnVirtualKeyboardHidden, tbeOnGridCellClick, tbeOnGesture, tbeOnMouseDown,
  tbeOnMouseMove, tbeOnMouseUp, tbeOnProGridCellClick, tbeOnProGridCellDblClick, tbeOnMQTTClientConnected,
  tbeOnMQTTClientDisconnected, tbeOnMQTTClientMessage, tbeOnProWebBrowserBeforeNavigate,
  tbeOnProWebBrowserNavigateComplete, tbeOnTap, tbeOnKeyUp, tbeOnKeyDown
};
QV_ENUM(TBasisEvent, "tbeOnClick", "tbeOnEnter", "tbeOnExit", "tbeOnItemClick", "tbeOnChange", "tbeOnChangeTracking",
        "tbeOnGetQRCode", "tbeOnTimer", "tbeOnFormResize", "tbeOnFormActivate", "tbeOnFormClose",
        "tbeOnFormCloseQuery", "tbeOnFormDeactivate", "tbeOnFormHide", "tbeOnFormShow", "tbeOnFormKeyDown",
        "tbeOnFormKeyUp", "tbeOnFormBackground", "tbeOnFormTerminate", "tbeOnMotionSensorChoosing",
        "tbeOnMotionSensorStateChanged", "tbeOnMQTTStatusChanged", "tbeOnMQTTPublishReceived",
        "tbeOnVirtualKeyboardShown", "tbeOnVirtualKeyboardHidden", "tbeOnGridCellClick", "tbeOnGesture",
        "tbeOnMouseDown", "tbeOnMouseMove", "tbeOnMouseUp", "tbeOnProGridCellClick", "tbeOnProGridCellDblClick",
        "tbeOnMQTTClientConnected", "tbeOnMQTTClientDisconnected", "tbeOnMQTTClientMessage",
        "tbeOnProWebBrowserBeforeNavigate", "tbeOnProWebBrowserNavigateComplete", "tbeOnTap", "tbeOnKeyUp",
        "tbeOnKeyDown")

inline constexpr int kBasisEventCount = int(tbeOnKeyDown) + 1;

class TBasisControl : public TControl {
  QV_OBJECT(TBasisControl)
  explicit TBasisControl(TComponent* AOwner = nullptr);

  // Stores the kind and the text.
  void Event(TBasisEvent basisEvent, const QString& xCode);

  TForm* OwnerForm() const;
  TBasisEvent LastBasisEvent() const { return FLastBasisEvent; }
  QString LastEventCode() const { return FLastEventCode; }

private:
  TForm* FOwnerForm = nullptr;  // not owned; read only while it is the owner
  TBasisEvent FLastBasisEvent = tbeOnClick;
  QString FLastEventCode;
};
