#pragma once
// Step 6 of the script registry: the crypto classes for scripts.

class TwsCustomScripter;

class TQvLegacyCryptoRegistry {
public:
  // TQVCrypto; TQVAES with its explicit AType, IVMode, paddingMode, Encrypt, Decrypt and
  // DecryptStr (each neutral on an object of another class); TQVSHA2Hash, TQVSHA3Hash, TQVJWT.
  static void RegisterTo(TwsCustomScripter& scripter);
};
