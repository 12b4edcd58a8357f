#include "scriptapi/forms/barcode_session.h"

#include "engine/compiler/script_unit.h"
#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"

const char16_t TQvBarcodeScannerSession::kDesktopMessage[] =
    u"Barkod okuyucu kamera destekli Android ve iOS cihazlarda kullanılabilir.";

TQvBarcodeScannerSession::TQvBarcodeScannerSession(TComponent* AOwner, TObject* ATarget, const QString& AAfterScript)
    : TComponent(AOwner), FTarget(ATarget), FAfterScript(AAfterScript.trimmed()), FSection(std::make_unique<TBitmap>()) {}

TQvBarcodeScannerSession::~TQvBarcodeScannerSession() = default;

void TQvBarcodeScannerSession::Start() {
  TWeakRef<TQvBarcodeScannerSession> self(this);
  DialogService::ShowMessage(QString::fromUtf16(kDesktopMessage));
  if (TQvBarcodeScannerSession* s = self.Get()) TObject::Free(s);
}

void TQvBarcodeScannerSession::CallBarcodeReader(TForm* form, TObject* target) {
  if (!form || !target) return;
  (new TQvBarcodeScannerSession(form, target, QString()))->Start();
}

void TQvBarcodeScannerSession::CallBarcodeReaderWithScript(TwsVirtualMachine* machine, TForm* form, TObject* target,
                                                           const QString& afterScript) {
  if (!form) return;
  if (!target) throw EInvalidOperation(QStringLiteral("CallBarcodeReaderWithScript: hedef metin bileseni bulunamadi."));
  const QString text = afterScript.trimmed();
  if (text.isEmpty())
    throw EInvalidOperation(QStringLiteral("CallBarcodeReaderWithScript: calistirilacak prosedur adi bos olamaz."));
  auto* unit = machine ? dynamic_cast<TwsScript*>(machine->Script()) : nullptr;
  const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
  const QString routine = dot < 0 ? text : text.mid(dot + 1);
  TwsScript* owner = unit;
  if (dot >= 0) {
    auto* scripter = unit ? dynamic_cast<TwsCustomScripter*>(unit->Scripter()) : nullptr;
    owner = scripter ? scripter->ScriptByName(text.left(dot)) : nullptr;
  }
  if (!owner || !owner->HasRoutine(routine))
    throw EInvalidOperation(QStringLiteral("CallBarcodeReaderWithScript: '%1' adinda bir prosedur script icinde tanimli "
                                           "degil. Once 'void %2 { ... }' ile tanimlayin.")
                                .arg(text, routine));
  (new TQvBarcodeScannerSession(form, target, text))->Start();
}

QV_CLASS(TQvBarcodeScannerSession, TComponent)
QV_END_CLASS
