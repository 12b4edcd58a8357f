/*
 * Registers the crypto classes and their enumeration constants with a scripter. The classes are
 * defined from their RTTI, and TQVAES then gets explicit properties and methods on top. Those go
 * through small templates that take a member function pointer, find the current object, pass the
 * script's argument and hand back the result.
 */
#include "services/crypto/crypto_registry.h"

#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"
#include "services/crypto/aes_objects.h"
#include "services/crypto/crypto_container.h"
#include "services/crypto/hash_objects.h"
#include "services/crypto/jwt_objects.h"

namespace {

// Null when the current object is not a TQVAES; the three templates below rely on that instead of
// checking the class themselves.
TQVAES* Self(TwsVirtualMachine* m) { return dynamic_cast<TQVAES*>(TQuorvelRttiBridge::CurrentTObject(m)); }

// The getter is a template argument, so each instance is a plain function with nothing captured.
// Without an object the script reads 0.
template <qint32 (TQVAES::*Get)() const>
void GetInt(TwsVirtualMachine* m) {
  TQVAES* a = Self(m);
  m->ReturnOutputArg(Variant(a ? (a->*Get)() : qint32(0)));
}

template <void (TQVAES::*Set)(qint32)>
void SetInt(TwsVirtualMachine* m) {
  // Without an object the assignment does nothing. An exception from the setter, as for an AType
  // of 7, is not caught here.
  if (TQVAES* a = Self(m)) (a->*Set)(m->GetInputArgAsInteger(0));
}

// Takes members of TAESEncryption, where Encrypt and Decrypt are declared, and runs them on the
// TQVAES. Without an object the answer is empty text.
template <QString (TAESEncryption::*Run)(const QString&) const>
void Text(TwsVirtualMachine* m) {
  TQVAES* a = Self(m);
  if (!a) {
    m->ReturnOutputArg(Variant(QString()));
    return;
  }
  m->ReturnOutputArg(Variant((a->*Run)(TQuorvelRttiBridge::InputString(m, 0))));
}

} // namespace

void TQvLegacyCryptoRegistry::RegisterTo(TwsCustomScripter& s) {
  auto byRtti = [&](const TClassInfo* cls) {
    return s.DefineClassByRTTI(cls, QString(), kDefaultVisibilityFilter, false, roInclude);
  };
  // The settings' names (base64, hexa, ..., noUni, yesUni, tsha, txof) as constants.
  for (const TTypeInfo* t : {static_cast<const TTypeInfo*>(TTypeOf<TConvertType>::Get()),
                             static_cast<const TTypeInfo*>(TTypeOf<TUnicodeMode>::Get()),
                             static_cast<const TTypeInfo*>(TTypeOf<TSHA3Type>::Get()),
                             static_cast<const TTypeInfo*>(TTypeOf<TAESEndian>::Get())})
    s.AddEnumeration(t);
  byRtti(TQVCrypto::StaticClass());
  // The class is kept here because the explicit members below are added to it.
  TwsClass* aes = byRtti(TQVAES::StaticClass());
  aes->DefineProp(QStringLiteral("AType"), tkInteger, QvProc<&GetInt<&TQVAES::GetAType>>(),
                  QvProc<&SetInt<&TQVAES::SetAType>>());
  aes->DefineProp(QStringLiteral("IVMode"), tkInteger, QvProc<&GetInt<&TQVAES::GetIVMode>>(),
                  QvProc<&SetInt<&TQVAES::SetIVMode>>());
  aes->DefineProp(QStringLiteral("paddingMode"), tkInteger, QvProc<&GetInt<&TQVAES::GetPaddingMode>>(),
                  QvProc<&SetInt<&TQVAES::SetPaddingMode>>());
  aes->DefineMethod(QStringLiteral("Encrypt"), 1, tkString, nullptr, QvProc<&Text<&TAESEncryption::Encrypt>>());
  aes->DefineMethod(QStringLiteral("Decrypt"), 1, tkString, nullptr, QvProc<&Text<&TAESEncryption::Decrypt>>());
  // Bound straight to Decrypt: DecryptStr belongs to TQVAES, so its pointer does not fit Text, and
  // it only forwards to Decrypt.
  aes->DefineMethod(QStringLiteral("DecryptStr"), 1, tkString, nullptr, QvProc<&Text<&TAESEncryption::Decrypt>>());
  byRtti(TQVSHA2Hash::StaticClass());
  byRtti(TQVSHA3Hash::StaticClass());
  byRtti(TQVJWT::StaticClass());
}
