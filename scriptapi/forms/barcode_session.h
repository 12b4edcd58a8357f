#pragma once
// The barcode scanner session of "CallBarcodeReader": the camera reader exists only on the
// mobile platforms, so here the session tells the user so and ends at once.

#include "platform/component/component.h"
#include "platform/component/weakref.h"

#include <memory>

class TBitmap;
class TForm;
class TwsVirtualMachine;

class TQvBarcodeScannerSession : public TComponent {
  QV_OBJECT(TQvBarcodeScannerSession)
  TQvBarcodeScannerSession(TComponent* AOwner, TObject* ATarget, const QString& AAfterScript);
  explicit TQvBarcodeScannerSession(TComponent* AOwner = nullptr) : TQvBarcodeScannerSession(AOwner, nullptr, QString()) {}
  ~TQvBarcodeScannerSession() override;

  static const char16_t kDesktopMessage[];

  TObject* Target() const { return FTarget.Get(); }
  QString AfterScript() const { return FAfterScript; }
  // Shows the camera-platform message and frees the session.
  void Start();

  // "CallBarcodeReader": a session for an assigned target, started.
  static void CallBarcodeReader(TForm* form, TObject* target);
  // "CallBarcodeReaderWithScript": the target and the routine ("Unit.Routine" or a routine of
  // the calling unit) are checked first.
  static void CallBarcodeReaderWithScript(TwsVirtualMachine* machine, TForm* form, TObject* target,
                                          const QString& afterScript);

private:
  TWeakRef<TObject> FTarget;
  QString FAfterScript;
  std::unique_ptr<TBitmap> FSection;
};
