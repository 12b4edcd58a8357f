/*
 * Holds four crypto objects as one component, made in the constructor and released in the
 * destructor. The setters all go through Replace, which swaps the pointer, moves the free
 * notification to the new object and frees the old one. Notification covers the other direction,
 * clearing a field when its object is freed elsewhere.
 */
#include "services/crypto/crypto_container.h"

#include "platform/typeinfo/builder.h"
#include "services/crypto/aes_objects.h"
#include "services/crypto/hash_objects.h"
#include "services/crypto/jwt_objects.h"

QV_CLASS(TQVCrypto, TComponent)
  .Factory(ComponentFactory<TQVCrypto>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQVCrypto(AOwner); }).Params({"AOwner"})
  .Property("AES", &TQVCrypto::GetAES, &TQVCrypto::SetAES).Published()
  .Property("SHA3Hash", &TQVCrypto::GetSHA3Hash, &TQVCrypto::SetSHA3Hash).Published()
  .Property("SHA2Hash", &TQVCrypto::GetSHA2Hash, &TQVCrypto::SetSHA2Hash).Published()
  .Property("JWT", &TQVCrypto::GetJWT, &TQVCrypto::SetJWT).Published()
QV_END_CLASS

TQVCrypto::TQVCrypto(TComponent* AOwner) : TComponent(AOwner) {
  // Made without an owner, so it is the setters that free these objects.
  SetAES(new TQVAES());
  SetSHA3Hash(new TQVSHA3Hash());
  SetSHA2Hash(new TQVSHA2Hash());
  SetJWT(new TQVJWT());
}

TQVCrypto::~TQVCrypto() {
  SetJWT(nullptr);
  SetSHA2Hash(nullptr);
  SetSHA3Hash(nullptr);
  SetAES(nullptr);
}

template <class T>
void TQVCrypto::Replace(T*& field, T* value) {
  // Without this test, setting the object already held would free it and leave the field dangling.
  if (field == value) return;
  T* old = field;
  field = value;
  if (value) value->FreeNotification(this);
  if (old) {
    // The field already holds the new value and the notice is withdrawn, so freeing the old object
    // cannot disturb this one.
    old->RemoveFreeNotification(this);
    TObject::Free(old);
  }
}

void TQVCrypto::SetAES(TQVAES* value) { Replace(FAES, value); }
void TQVCrypto::SetSHA3Hash(TQVSHA3Hash* value) { Replace(FSHA3Hash, value); }
void TQVCrypto::SetSHA2Hash(TQVSHA2Hash* value) { Replace(FSHA2Hash, value); }
void TQVCrypto::SetJWT(TQVJWT* value) { Replace(FJWT, value); }

void TQVCrypto::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation != opRemove) return;
  if (AComponent == FAES) FAES = nullptr;
  if (AComponent == FSHA3Hash) FSHA3Hash = nullptr;
  if (AComponent == FSHA2Hash) FSHA2Hash = nullptr;
  if (AComponent == FJWT) FJWT = nullptr;
}
