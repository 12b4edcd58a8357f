/*
 * Tests the script crypto objects in two ways: recorded script cases run through the scripter, and
 * direct calls on the C++ objects. The direct tests check exact output, round trips, output sizes
 * worked out by hand, and the precise text of each expected error. Hashes of long text and files
 * are compared with a second route to the same bytes, and tokens are also decoded by an
 * independent Python library when it is installed.
 */
#include "services/crypto/aes_objects.h"
#include "services/crypto/crypto_container.h"
#include "services/crypto/crypto_registry.h"
#include "services/crypto/crypto_text.h"
#include "services/crypto/hash_objects.h"
#include "services/crypto/jwt_objects.h"
#include "services/json/testing/script_run.h"

#include <QProcess>
#include "platform/component/weakref.h"

#include "platform/rtl/datetime.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs during static initialisation, so the environment is registered before the tests start. The
// pointer only gives the call a place to stand; GoogleTest owns the object.
[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new TQvServiceTestEnvironment(
    [] { TQvScriptRegistry::SetStepBody(6, [](TwsCustomScripter& s) { TQvLegacyCryptoRegistry::RegisterTo(s); }); }));

// Gives an empty text when nothing was raised, so comparing with an expected message also fails if
// the call wrongly succeeds.
QString Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

class CryptoScript : public ::testing::TestWithParam<QString> {};

TEST_P(CryptoScript, MatchesExpectedLog) {
  QvCheckScriptCase(QStringLiteral(QV_TEST_DATA_DIR "/scripts"), GetParam());
}

// The folder is listed when the tests are registered, so a new case in it becomes a test without a
// change here. GoogleTest accepts only letters, digits and underscores in the names made from it.
INSTANTIATE_TEST_SUITE_P(Cases, CryptoScript,
                         ::testing::ValuesIn(QvScriptCases(QStringLiteral(QV_TEST_DATA_DIR "/scripts"))),
                         [](const auto& info) { return info.param.toStdString(); });

// ---- text conversions ----

TEST(CryptoText, EveryFormatRoundTripsAndRefusesBadText) {
  // The length is given because the data starts with a zero byte, where a plain C string would
  // end. The space also ends the \x80 escape, which would otherwise swallow the letters after it.
  const QByteArray bytes("\x00\xff\x80 abc\x7f", 8);
  // Relies on the encodings being consecutive enumerators from ctBase64 to ctCHex.
  for (int f = ctBase64; f <= ctCHex; ++f) {
    const auto format = TConvertType(f);
    EXPECT_EQ(QvCryptoDecode(QvCryptoEncode(bytes, format), format), bytes) << f;
    EXPECT_EQ(QvCryptoDecode(QvCryptoEncode(QByteArray(), format), format), QByteArray()) << f;
  }
  // The bits of FB FF split into 62, 63 and 60, which are '-', '_' and '8'; the first two differ
  // from ordinary Base64, and no padding follows.
  EXPECT_EQ(QvCryptoEncode("\xfb\xff", ctBase64Url), "-_8");
  EXPECT_EQ(QvCryptoEncode("foobar", ctBase32), "MZXW6YTBOI======");
  EXPECT_EQ(QvCryptoEncode("ab", ctDecimal), "97 98");
  EXPECT_EQ(QvCryptoEncode("ab", ctCHex), "0x61, 0x62");
  EXPECT_EQ(QvCryptoEncode("\xAB", ctHexa), "ab");
  // Covers odd or short lengths, characters outside the alphabet, missing padding, a number above
  // 255 and a wrong separator.
  struct Bad {
    TConvertType Format;
    const char* Text;
  } bad[] = {{ctHexa, "abc"}, {ctHexa, "zz"},   {ctBase64, "a$=="}, {ctBase64, "abc"}, {ctBase64Url, "a+b_"},
             {ctBase32, "M1"}, {ctBase32, "MZX"}, {ctDecimal, "256"}, {ctDecimal, "1,2"}, {ctCHex, "0x1g"}};
  for (const Bad& b : bad)
    EXPECT_EQ(Message([&] { QvCryptoDecode(QString::fromLatin1(b.Text), b.Format); }),
              QStringLiteral("Invalid %1 text").arg(QvCryptoFormatName(b.Format)))
        << b.Text;
  // The letter is U+011F, above 255, so it cannot stand for one raw byte.
  EXPECT_EQ(Message([&] { QvCryptoDecode(QStringLiteral("ğ"), ctRaw); }), "Invalid raw text");
}

// ---- AES behaviour ----

TQVAES* NewAes(int aType, int ivMode, int padding, const QString& key = QStringLiteral("0123456789abcdef")) {
  // The caller owns the object. The default key is 16 characters, to fit a 128-bit key.
  auto* a = new TQVAES();
  a->SetKey(key);
  a->SetAType(aType);
  a->SetIVMode(ivMode);
  a->SetPaddingMode(padding);
  return a;
}

TEST(Aes, DefaultsAreTheSafeForm) {
  TQVAES a;
  EXPECT_EQ(a.GetAType(), 1);
  EXPECT_EQ(a.GetIVMode(), 0);
  EXPECT_EQ(a.GetPaddingMode(), 0);
  a.SetKey("0123456789abcdef");
  const QString one = a.Encrypt("hello"), two = a.Encrypt("hello");
  // 16 bytes of IV and 16 of padded text make 32 bytes, or 64 hexa digits.
  EXPECT_EQ(one.size(), 64);  // random IV + one padded block, in hexa
  EXPECT_NE(one, two);
  EXPECT_EQ(a.Decrypt(one), "hello");
}

TEST(Aes, SettersValidateAndKeepTheOldValue) {
  TQVAES a;
  EXPECT_EQ(Message([&] { a.SetAType(6); }), "Geçersiz AType.");
  EXPECT_EQ(a.GetAType(), 1);
  // 16 is accepted although 6 is not, so the valid modes are a list and not a range.
  a.SetAType(16);
  EXPECT_EQ(a.GetAType(), 16);
  EXPECT_EQ(Message([&] { a.SetIVMode(3); }), "Geçersiz IVMode.");
  EXPECT_EQ(Message([&] { a.SetPaddingMode(-1); }), "Geçersiz PaddingMode.");
  EXPECT_EQ(a.GetIVMode(), 0);
  EXPECT_EQ(a.GetPaddingMode(), 0);
  a.SetIVMode(2);
  EXPECT_EQ(a.GetIV(), QString(16, QChar(0)));
}

TEST(Aes, KeyMustHaveExactlyTheLengthAndNeverReachesTheMessage) {
  // The setter takes this key of 10 characters; the length is checked only on use. The full
  // message is compared, which also shows that the key is not in it.
  std::unique_ptr<TQVAES> a(NewAes(1, 0, 0, "secret-key"));
  const QString m = Message([&] { a->Encrypt("x"); });
  EXPECT_EQ(m, "AES key must be 16 bytes for a 128-bit key.");
  a->SetKeyLength(256);
  a->SetKey(QString(32, u'k'));
  EXPECT_EQ(a->Decrypt(a->Encrypt("x")), "x");
  EXPECT_EQ(Message([&] { a->SetKeyLength(100); }), "AES key length must be 128, 192 or 256 bits.");
  // Under yesUni a key of 16 characters with one non-ASCII letter is 17 bytes.
  a->SetKeyLength(128);
  // The last letter takes two bytes in UTF-8, so 15 + 2 makes 17.
  a->SetKey(QStringLiteral("0123456789abcdeğ"));
  EXPECT_EQ(Message([&] { a->Encrypt("x"); }), "AES key must be 16 bytes for a 128-bit key.");
}

TEST(Aes, FullBlockFeedbackLengthsAndIvs) {
  std::unique_ptr<TQVAES> a(NewAes(16, 2, 1));
  const QString five = a->Encrypt("12345");
  // Without padding or a stored IV the output is as long as the input: 5 bytes, 10 digits. Padding
  // raises it to one block, 32 digits, and a random IV in front makes it 64.
  EXPECT_EQ(five.size(), 10);
  EXPECT_EQ(a->Decrypt(five), "12345");
  a->SetPaddingMode(0);
  EXPECT_EQ(a->Encrypt("12345").size(), 32);
  EXPECT_EQ(a->Decrypt(a->Encrypt("12345")), "12345");
  a->SetIVMode(0);
  const QString r1 = a->Encrypt("12345"), r2 = a->Encrypt("12345");
  EXPECT_EQ(r1.size(), 64);
  EXPECT_NE(r1, r2);
  EXPECT_EQ(a->Decrypt(r2), "12345");
  // Four bytes cannot even hold the IV.
  EXPECT_EQ(Message([&] { a->Decrypt("00112233"); }), "AES ciphertext is too short.");
}

TEST(Aes, Iso10126PadsAFullBlockAndChecksOnlyTheLastByte) {
  std::unique_ptr<TQVAES> a(NewAes(0, 1, 3));
  a->outputFormat = ctHexa;
  const QString c = a->Encrypt("0123456789abcdef");
  // The text already fills a block, so padding adds a whole second one: 32 bytes, 64 digits.
  EXPECT_EQ(c.size(), 64);
  // Same key and mode but no padding, so decrypting with it shows the padding bytes that the other
  // object would strip.
  std::unique_ptr<TQVAES> raw(NewAes(0, 1, 1));
  raw->inputFormat = ctHexa;
  const QByteArray plain = QByteArray::fromHex(raw->Decrypt(c).toLatin1());
  EXPECT_EQ(plain.size(), 32);
  EXPECT_EQ(quint8(plain.back()), 16);
  EXPECT_EQ(a->Decrypt(c), "0123456789abcdef");
  // A last byte of 0 or above 16 is refused.
  for (const char* last : {"00", "11"}) {
    // Fifteen bytes plus the chosen last one make exactly one block. Hexa 11 is 17, just above the
    // largest valid padding length.
    const QString block = raw->Encrypt(QStringLiteral("000102030405060708090a0b0c0d0e") + QLatin1String(last));
    EXPECT_EQ(Message([&] { a->Decrypt(block); }), "AES padding is invalid.") << last;
  }
  // Every mode takes it.
  for (int mode : {1, 2, 3, 4, 5, 16}) {
    std::unique_ptr<TQVAES> m(NewAes(mode, 0, 3));
    EXPECT_EQ(m->Decrypt(m->Encrypt("x")), "x") << mode;
  }
}

TEST(Aes, EveryModeRoundTripsTextAndEncodedInput) {
  for (int mode : {0, 1, 2, 3, 4, 5, 16}) {
    std::unique_ptr<TQVAES> a(NewAes(mode, 0, 0));
    const QString text = QStringLiteral("Çağrı ve şifre: 0123456789");  // over 16 bytes for CTS
    EXPECT_EQ(a->Decrypt(a->Encrypt(text)), text) << mode;
    // Decoded input keeps its bytes (no UTF-8 re-encoding), and Decrypt answers in hexa.
    a->inputFormat = ctHexa;
    // These 21 bytes are not valid UTF-8, so any detour through text would change them.
    const QString bytes = QStringLiteral("00ff80fe7f0102030405060708090a0b0c0d0e0f10");
    EXPECT_EQ(a->Decrypt(a->Encrypt(bytes)), bytes) << mode;
  }
}

TEST(Aes, GcmRefusesAZeroNonceAndPadsOnlyOnRequest) {
  std::unique_ptr<TQVAES> a(NewAes(5, 2, 0));
  EXPECT_EQ(Message([&] { a->Encrypt("x"); }), "AES-GCM needs a fresh nonce; IVMode 2 is not allowed.");
  a->SetIVMode(0);
  const QString c = a->Encrypt("abc");
  // A 12-byte nonce, 3 bytes of text and a 16-byte tag: the text is not padded although the
  // padding mode is 0.
  EXPECT_EQ(c.size(), (12 + 3 + 16) * 2);
  EXPECT_EQ(a->Decrypt(c), "abc");
  // 40 digits are 20 bytes, fewer than the 28 that nonce and tag need by themselves.
  EXPECT_EQ(Message([&] { a->Decrypt(c.left(40)); }), "AES ciphertext is too short.");
}

TEST(Aes, ModeErrorsAreClear) {
  std::unique_ptr<TQVAES> cbc(NewAes(1, 2, 1));
  EXPECT_EQ(Message([&] { cbc->Encrypt("abc"); }),
            "AES data length must be a multiple of 16 bytes in ECB and CBC without padding.");
  std::unique_ptr<TQVAES> cts(NewAes(4, 2, 1));
  EXPECT_EQ(Message([&] { cts->Encrypt("abc"); }), "AES-CTS needs at least 16 bytes of data.");
  std::unique_ptr<TQVAES> pad(NewAes(1, 2, 0));
  EXPECT_EQ(Message([&] { pad->Decrypt("nothex"); }), "Invalid hexa text");
  // Padded data holds at least one block, so an empty ciphertext is an error and not an empty
  // text.
  EXPECT_EQ(Message([&] { pad->Decrypt(""); }), "AES padding is invalid.");
}

// ---- the container ----

TEST(CryptoContainer, SettersFreeTheOldObjectAndFreedObjectsLeaveNil) {
  TQVCrypto crypto;
  // The weak reference turns false once its object is freed, which shows that the setter released
  // the old one.
  TWeakRef<TQVAES> first(crypto.GetAES());
  auto* second = new TQVAES();
  crypto.SetAES(second);
  EXPECT_FALSE(first);
  // Setting the object already held must not free it, or the container would keep a dangling
  // pointer.
  crypto.SetAES(second);
  EXPECT_EQ(crypto.GetAES(), second);
  // Freeing a part from outside must clear the container's pointer to it and leave the other parts
  // alone.
  TObject::Free(crypto.GetJWT());
  EXPECT_EQ(crypto.GetJWT(), nullptr);
  TObject::Free(crypto.GetSHA2Hash());
  EXPECT_EQ(crypto.GetSHA2Hash(), nullptr);
  EXPECT_NE(crypto.GetSHA3Hash(), nullptr);
}

// ---- files ----

TEST(Hash, HashFileReadsTheBytes) {
  QTemporaryDir dir;
  QFile f(dir.filePath("data.bin"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // 200000 bytes take four reads of 64 KiB, while the same text takes seven pieces in Hash, so the
  // two routes cut the data at different places.
  f.write(QByteArray(200000, 'a'));
  f.close();
  TQVSHA2Hash h;
  h.Unicode = umNoUni;
  EXPECT_EQ(h.HashFile(f.fileName()), h.Hash(QString(200000, u'a')));
  EXPECT_TRUE(Message([&] { h.HashFile(dir.filePath("none")); }).startsWith("Cannot open file"));
  EXPECT_EQ(Message([&] { h.SetHashSize(224); }), "Unsupported hash size");
}

TEST(Hash, LongTextIsHashedInPiecesAsOneWhole) {
  // Over two pieces of 32 Ki characters, with a surrogate pair across the first boundary and
  // non-ASCII text: the digest is the one of the whole text's bytes.
  QString text = QString(32 * 1024 - 1, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(40000, u'\u015f');
  for (TUnicodeMode mode : {umYesUni, umNoUni}) {
    TQVSHA2Hash h;
    h.Unicode = mode;
    h.inputFormat = ctHexa;
    const QByteArray bytes = QvCryptoTextBytes(text, mode);
    // Hexa input is decoded whole and hashed as one piece, which gives a reference that does not
    // depend on how the text is cut. With the pair starting at unit 32767, the pieces of the plain
    // text are 32769, 32768 and 7232 units long.
    const QString whole = h.Hash(QString::fromLatin1(bytes.toHex()));
    h.inputFormat = ctRaw;
    EXPECT_EQ(h.Hash(text), whole) << int(mode);
  }
  TQVSHA2Hash empty;
  // The SHA-256 of no bytes at all: an empty text must still reach the final step.
  EXPECT_EQ(empty.Hash(QString()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// ---- JWT, checked by PyJWT ----

QString PyJwtDecode(const QString& token, const QString& secret, const QString& alg) {
  // Compact separators and unescaped non-ASCII letters make Python print the claims in the same
  // form as our own JSON writer.
  const QString script = QStringLiteral(
      "import jwt,sys,json\n"
      "print(json.dumps(jwt.decode(sys.argv[1], sys.argv[2], algorithms=[sys.argv[3]]), separators=(',',':'), "
      "ensure_ascii=False))\n");
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, token, secret, alg});
  p.waitForFinished(20000);
  // Joins both output streams, so a Python error shows up in the result and can be searched for.
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
}

TEST(Jwt, TokensAreExactAndVerifyWithPyJwt) {
  TQVJWT jwt;
  jwt.SetClaim("sub", Variant(QStringLiteral("1234567890")));
  jwt.SetClaim("name", Variant(QStringLiteral("Çağla")));
  jwt.SetClaim("admin", Variant(true));
  jwt.SetClaim("iat", Variant::FromDate(EncodeDateTime(2018, 1, 18, 1, 30, 22, 0)));
  // Sets the first claim again: the expected JSON has the new value still in first place.
  jwt.SetClaim("sub", Variant(QStringLiteral("42")));
  const QString token = jwt.CompactToken("your-256-bit-secret", 256);
  EXPECT_TRUE(token.startsWith("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."));
  EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(token.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding)),
            QStringLiteral("{\"sub\":\"42\",\"name\":\"Çağla\",\"admin\":true,\"iat\":1516239022}"));
  EXPECT_FALSE(token.contains(u'='));
  EXPECT_EQ(jwt.CompactToken("s", 284), jwt.CompactToken("s", 384));
  EXPECT_EQ(jwt.CompactToken("s", 300), "");
  EXPECT_EQ(Message([&] { jwt.CompactToken("", 256); }), "CompactToken: the secret must not be empty.");
  // The exact checks above have run by now, so skipping leaves out only the Python part. The empty
  // token fails to decode in any case; only a missing module matters here.
  if (!QFile::exists("/usr/bin/python3") || PyJwtDecode("", "", "HS256").contains("No module named"))
    GTEST_SKIP() << "PyJWT (python3-jwt) is not installed";
  const QString claims = QStringLiteral("{\"sub\":\"42\",\"name\":\"Çağla\",\"admin\":true,\"iat\":1516239022}");
  for (int bits : {256, 384, 512})
    EXPECT_EQ(PyJwtDecode(jwt.CompactToken("your-256-bit-secret", bits), "your-256-bit-secret",
                          QStringLiteral("HS%1").arg(bits)),
              claims)
        << bits;
  // A token must fail under another secret, which shows that the decoder really checks the
  // signature.
  EXPECT_TRUE(PyJwtDecode(token, "other-secret", "HS256").contains("Signature verification failed"));
}

} // namespace
