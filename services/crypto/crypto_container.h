#pragma once
// TQVCrypto: one AES, SHA-3, SHA-2 and JWT object together. Each setter frees the object it
// held and takes the new one; a held object that the script frees itself leaves nil behind
// (free notification), so it is never freed twice.

#include "platform/component/component.h"

class TQVAES;
class TQVSHA2Hash;
class TQVSHA3Hash;
class TQVJWT;

class TQVCrypto : public TComponent {
  QV_OBJECT(TQVCrypto)
  explicit TQVCrypto(TComponent* AOwner = nullptr);
  ~TQVCrypto() override;

  TQVAES* GetAES() const { return FAES; }
  void SetAES(TQVAES* value);
  TQVSHA3Hash* GetSHA3Hash() const { return FSHA3Hash; }
  void SetSHA3Hash(TQVSHA3Hash* value);
  TQVSHA2Hash* GetSHA2Hash() const { return FSHA2Hash; }
  void SetSHA2Hash(TQVSHA2Hash* value);
  TQVJWT* GetJWT() const { return FJWT; }
  void SetJWT(TQVJWT* value);

protected:
  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  template <class T>
  void Replace(T*& field, T* value);

  TQVAES* FAES = nullptr;
  TQVSHA3Hash* FSHA3Hash = nullptr;
  TQVSHA2Hash* FSHA2Hash = nullptr;
  TQVJWT* FJWT = nullptr;
};
