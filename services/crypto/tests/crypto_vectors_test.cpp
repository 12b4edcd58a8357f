// Published test vectors through the script objects: FIPS 180-4 and FIPS 202 digests,
// SP 800-185 samples, RFC 4231 HMAC, FIPS 197 and SP 800-38A block modes, SP 800-38D GCM,
// RFC 3962 CTS.
#include "services/crypto/aes_objects.h"
#include "services/crypto/hash_objects.h"
#include "services/crypto/sp800_185.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped vector gives fewer
// bytes instead of an error.
QByteArray Hex(const char* h) { return QByteArray::fromHex(QByteArray(h)); }
// Expected digests go through here because the objects' output is compared as lower-case text
// without spaces.
QString HexText(const char* h) { return QString::fromLatin1(h).remove(u' ').toLower(); }

// One row drives one digest run. Digest holds Bits / 4 hex digits, so a 256-bit row needs 64 and a
// 512-bit row 128.
struct DigestCase {
  // Becomes part of the test's name, so it must be unique in the table and use only letters,
  // digits and underscores.
  const char* Name;
  int Sha;  // 2 or 3
  int Bits;
  // "616263" stands for the three bytes of "abc", not for six characters.
  const char* Input;  // hexa
  const char* Digest;
};

const DigestCase kDigests[] = {
    {"sha256_abc", 2, 256, "616263", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"sha256_empty", 2, 256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"sha384_abc", 2, 384, "616263",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"sha512_abc", 2, 512, "616263",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"sha3_224_abc", 3, 224, "616263", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
    {"sha3_256_abc", 3, 256, "616263", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {"sha3_384_abc", 3, 384, "616263",
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
    {"sha3_512_abc", 3, 512, "616263",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
    {"sha3_256_empty", 3, 256, "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
};

class Digests : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Digests, HexaInputGivesTheVector) {
  const DigestCase& c = GetParam();
  // The size is set on the concrete object before it moves into the base pointer; from there both
  // families run through the same Hash call.
  std::unique_ptr<TQvHashBase> h;
  if (c.Sha == 2) {
    auto s = std::make_unique<TQVSHA2Hash>();
    s->SetHashSize(c.Bits);
    h = std::move(s);
  } else {
    auto s = std::make_unique<TQVSHA3Hash>();
    s->SetHashSize(c.Bits);
    h = std::move(s);
  }
  // Without this the hex digits themselves would be hashed as text and the rows for "abc" would
  // fail.
  h->inputFormat = ctHexa;
  EXPECT_EQ(h->Hash(QString::fromLatin1(c.Input)), HexText(c.Digest));
}

// The prefix makes this suite Fips/Digests, so the plain TEST below can use the name Digests with
// another fixture.
INSTANTIATE_TEST_SUITE_P(Fips, Digests, ::testing::ValuesIn(kDigests),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Digests, ShakeFollowsTheSizeRule) {
  // With stXof the one size setting decides two things: half of it names the SHAKE variant and an
  // eighth of it is the output length in bytes. So 512 gives SHAKE256 with 512 / 8 = 64 bytes, or
  // 128 hex digits.
  TQVSHA3Hash h;
  h.AType = stXof;
  h.SetHashSize(256);  // SHAKE128, 32 bytes
  EXPECT_EQ(h.Hash(""), "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26");
  h.SetHashSize(512);  // SHAKE256, 64 bytes
  EXPECT_EQ(h.Hash(""), "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762fd75dc4ddd8c0f200cb05019d67b592f6fc821c49479ab48640292eacb3b7c4be");
}

// SP 800-185 samples (cSHAKE, KMAC, TupleHash), data 00..03 and 00..C7.
QByteArray Counting(int n) {
  // Counting(4) gives 00 01 02 03. The cast to char wraps after 256 bytes, so a longer run starts
  // again at 00.
  QByteArray b;
  for (int i = 0; i < n; ++i) b.append(char(i));
  return b;
}

TEST(Sp800185, CShakeSamples) {
  // The first argument picks the strength, false for cSHAKE128 and true for cSHAKE256. The output
  // length is in bytes: 32 gives the 64 hex digits expected here. The customization string comes
  // last, after the function name.
  EXPECT_EQ(QvCShake(false, Counting(4), 32, "", "Email Signature").toHex(),
            "c1c36925b6409a04f1b504fcbca9d82b4017277cb5ed2b2065fc1d3814d5aaf5");
  EXPECT_EQ(QvCShake(true, Counting(4), 64, "", "Email Signature").toHex(),
            "d008828e2b80ac9d2218ffee1d070c48b8e4c87bff32c9699d5b6896eee0edd164020e2be0560858d9c00c037e34a96937c561a74c412bb4c746469527281c8c");
}

TEST(Sp800185, KmacSamplesThroughTheObject) {
  TQVSHA3Hash h;
  h.inputFormat = ctHexa;
  h.Unicode = umNoUni;
  // Only the message is given as hex. The key goes in as characters, one per byte through Latin-1,
  // and umNoUni keeps each of them a single byte, so these 32 characters are the 32 key bytes of
  // the sample.
  const QString key = QString::fromLatin1(Hex("404142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f"));
  h.SetHashSize(256);
  EXPECT_EQ(h.KMACHash("00010203", key, ""), "e5780b0d3ea6f7d3a429c5706aa43a00fadbd7d49628839e3187243f456ee14e");
  EXPECT_EQ(h.KMACHash("00010203", key, "My Tagged Application"),
            "3b1fba963cd8b0b59e8c1a6d71888b7143651af8ba0a7070c0979e2811324aa5");
  // The size selects the KMAC variant as well as the length: 256 above meant KMAC128 with 32
  // bytes, 512 means KMAC256 with 64. The same object is reused, so the change must reach the next
  // call.
  h.SetHashSize(512);
  EXPECT_EQ(h.KMACHash("00010203", key, "My Tagged Application"),
            "20c570c31346f703c9ac36c61c03cb64c3970d0cfc787e9b79599d273a68d2f7f69d4cc3de9d104a351689f27cf6f5951f0103f33f4f24871024d9c27773a8dd");
}

TEST(Sp800185, TupleHashSamples) {
  // TupleHash encodes the length of each item, so the split counts: the same nine bytes divided as
  // 2 + 7 instead of 3 + 6 would give another digest.
  const QList<QByteArray> items = {Hex("000102"), Hex("101112131415")};
  EXPECT_EQ(QvTupleHash(false, items, 32, "").toHex(), "c5d8786c1afb9b82111ab34b65b2c0048fa64e6d48e263264ce1707d3ffc8ed1");
  EXPECT_EQ(QvTupleHash(false, items, 32, "My Tuple App").toHex(),
            "75cdb20ff4db1154e841d758e24160c54bae86eb8c13e7f5f40eb35588e96dfb");
  EXPECT_EQ(QvTupleHash(true, items, 64, "").toHex(),
            "cfb7058caca5e668f81a12a20a2195ce97a925f1dba3e7449a56f82201ec607311ac2696b1ab5ea2352df1423bde7bd4bb78c9aed1a853c78672f9eb23bbe194");
}

TEST(Sp800185, Encodings) {
  // The byte count comes first, then the value in big-endian order. Zero still takes one value
  // byte, hence 01 00; 168 is a8 and fits in one; 256 is 01 00 and needs two, hence 02 01 00.
  EXPECT_EQ(QvLeftEncode(0).toHex(), "0100");
  EXPECT_EQ(QvLeftEncode(168).toHex(), "01a8");
  EXPECT_EQ(QvLeftEncode(256).toHex(), "020100");
  // Here the byte count follows the value, so 256 gives 01 00 and then 02.
  EXPECT_EQ(QvRightEncode(256).toHex(), "010002");
  // The width 4 is left-encoded first as 01 04, then come the bytes 61 62. That makes four bytes,
  // already a multiple of the width, so no zero bytes follow.
  EXPECT_EQ(QvBytePad("ab", 4).toHex(), "01046162");
}

// RFC 4231 cases 1, 2 and 6 (HMAC-SHA-256 and -512).
TEST(Hmac, Rfc4231) {
  // No size is set before the first three checks, so they also pin the default of 256 bits.
  TQVSHA2Hash h;
  // Key characters must stay single bytes. As UTF-8, the character aa of the long key below would
  // become the two bytes c2 aa and change the MAC.
  h.Unicode = umNoUni;
  const QString key1 = QString::fromLatin1(QByteArray(20, '\x0b'));
  EXPECT_EQ(h.HMAC("Hi There", key1), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(h.HMAC("what do ya want for nothing?", "Jefe"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // 131 bytes exceed the 64-byte block of SHA-256, so HMAC must first hash the key down to 32
  // bytes. The two shorter keys never reach that path.
  const QString key6 = QString::fromLatin1(QByteArray(131, '\xaa'));
  EXPECT_EQ(h.HMAC("Test Using Larger Than Block-Size Key - Hash Key First", key6),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  h.SetHashSize(512);
  EXPECT_EQ(h.HMAC("Hi There", key1),
            "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854");
  // The same MAC in upper case must be accepted, so the comparison cannot depend on the case of
  // the hex digits.
  EXPECT_EQ(h.VerifyHMAC("Hi There", key1,
                         "87AA7CDEA5EF619D4FF0B4241A1D6CB02379F4E2CE4EC2787AD0B30545E17CDEDAA833B7D6B8A702038B274EAEA3F4E4BE9D914EEB61F1702E696C203A126854"),
            1);
  // The MAC is genuine but belongs to "Hi There"; one letter of the message differs, so the answer
  // must be 0.
  EXPECT_EQ(h.VerifyHMAC("Hi there", key1, h.HMAC("Hi There", key1)), 0);
  // Text that is not hex, and an empty MAC in the next check, must give a plain 0; an exception
  // would fail the test.
  EXPECT_EQ(h.VerifyHMAC("Hi There", key1, "zz"), 0);
  EXPECT_EQ(h.VerifyHMAC("Hi There", key1, ""), 0);
}

// ---- AES vectors ----

struct AesCase {
  // Shown as the test's name in the parameterized run and as the failure label in the loop that
  // uses one object.
  const char* Name;
  // The rows use 0 for ECB, 1 for CBC, 2 for OFB, 3 for CTR, 4 for CTS and 16 for CFB128; the GCM
  // test sets 5 itself.
  int AType;
  // Its length also sets the key size: 32 hex digits are 16 bytes or 128 bits, 64 digits are 256
  // bits.
  const char* Key;
  const char* Iv;
  // Plain and Cipher are compared exactly as written, without HexText, so new rows must be in
  // lower case and without spaces.
  const char* Plain;
  const char* Cipher;
};

// FIPS 197 C.1/C.3, SP 800-38A F.1.1, F.2.1, F.3.13 (CFB128 as AType 16), F.4.1, F.5.1 (first
// two blocks), F.2.5 (AES-256 CBC), RFC 3962 B (CS3 ciphertext stealing).
const AesCase kAes[] = {
    {"fips197_aes128", 0, "000102030405060708090a0b0c0d0e0f", "", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"fips197_aes256", 0, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"sp80038a_ecb", 0, "2b7e151628aed2a6abf7158809cf4f3c", "",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
    {"sp80038a_cbc", 1, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
    {"sp80038a_cbc256", 1, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "000102030405060708090a0b0c0d0e0f", "6bc1bee22e409f96e93d7e117393172a", "f58c4c04d6e5f1ba779eabfb5f7bfbd6"},
    {"sp80038a_ofb", 2, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"},
    {"sp80038a_ctr", 3, "2b7e151628aed2a6abf7158809cf4f3c", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"},
    {"sp80038a_cfb128", 16, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"},
    {"rfc3962_cts_17", 4, "636869636b656e207465726979616b69", "00000000000000000000000000000000",
     "4920776f756c64206c696b652074686520", "c6353568f2bf8cb4d8a580362da7ff7f97"},
    {"rfc3962_cts_31", 4, "636869636b656e207465726979616b69", "00000000000000000000000000000000",
     "4920776f756c64206c696b65207468652047656e6572616c2047617527732043",
     "39312523a78662d5be7fcbcc98ebf5a897687268d6ecccc0c07b25e25ecfe584"},
    {"rfc3962_cts_47", 4, "636869636b656e207465726979616b69", "00000000000000000000000000000000",
     "4920776f756c64206c696b65207468652047656e6572616c20476175277320436869636b656e2c20706c656173652c",
     "97687268d6ecccc0c07b25e25ecfe584b3fffd940c16a18c1b5549d2f838029e39312523a78662d5be7fcbcc98ebf5"},
};

class AesVectors : public ::testing::TestWithParam<AesCase> {};

TEST_P(AesVectors, EncryptAndDecryptWithoutPadding) {
  const AesCase& c = GetParam();
  TQVAES aes;
  aes.Unicode = umNoUni;
  const QByteArray key = Hex(c.Key);
  // The size follows from the row, 16 * 8 = 128 or 32 * 8 = 256, so one test body serves both key
  // lengths.
  aes.SetKeyLength(int(key.size()) * 8);
  aes.SetKey(QString::fromLatin1(key));
  aes.SetAType(c.AType);
  // The published ciphertexts hold only for the IV of the row, so the object has to work with the
  // one passed to SetIV.
  aes.SetIVMode(1);
  aes.SetIV(QString::fromLatin1(Hex(c.Iv)));
  // Padding would lengthen the result: a full 16-byte block would gain a second one and no longer
  // equal the vector. The 17-byte CTS row likewise has to come out as 17 bytes.
  aes.SetPaddingMode(1);
  aes.inputFormat = ctHexa;
  EXPECT_EQ(aes.Encrypt(QString::fromLatin1(c.Plain)), QString::fromLatin1(c.Cipher));
  // Decrypt starts from the published ciphertext, not from the result above, so matching mistakes
  // in both directions cannot cancel out.
  EXPECT_EQ(aes.Decrypt(QString::fromLatin1(c.Cipher)), QString::fromLatin1(c.Plain));
}

INSTANTIATE_TEST_SUITE_P(Nist, AesVectors, ::testing::ValuesIn(kAes),
                         [](const auto& info) { return std::string(info.param.Name); });

// One object keeps its keyed cipher between calls: switching key, mode and direction, in
// turns and twice over, still gives every vector.
TEST(AesVectorsOneObject, KeyModeAndDirectionChangesAreSeen) {
  TQVAES aes;
  // These settings are made once, before the loop, and must survive every later change of key and
  // mode.
  aes.Unicode = umNoUni;
  aes.SetIVMode(1);
  aes.SetPaddingMode(1);
  aes.inputFormat = ctHexa;
  // The second round adds a step the table lacks, from the last CTS row back to the first ECB row.
  for (int round = 0; round < 2; ++round)
    for (const AesCase& c : kAes) {
      const QByteArray key = Hex(c.Key);
      aes.SetKeyLength(int(key.size()) * 8);
      aes.SetKey(QString::fromLatin1(key));
      aes.SetAType(c.AType);
      aes.SetIV(QString::fromLatin1(Hex(c.Iv)));
      EXPECT_EQ(aes.Encrypt(QString::fromLatin1(c.Plain)), QString::fromLatin1(c.Cipher)) << c.Name;
      // A repeated call must start again from the IV that was set. If a CTR counter or a CBC chain
      // ran on from the call before, this result would differ.
      EXPECT_EQ(aes.Encrypt(QString::fromLatin1(c.Plain)), QString::fromLatin1(c.Cipher)) << c.Name;
      // Encrypting leads straight into decrypting with the same key, so a cipher kept for one
      // direction must not serve the other.
      EXPECT_EQ(aes.Decrypt(QString::fromLatin1(c.Cipher)), QString::fromLatin1(c.Plain)) << c.Name;
    }
}

// SP 800-38D (GCM spec) test cases 3 and 4: 96-bit IV, tag checked.
TEST(AesGcm, Sp80038dCases) {
  TQVAES aes;
  aes.Unicode = umNoUni;
  // SetKeyLength is not called, so this 16-byte key relies on the default of 128 bits.
  aes.SetKey(QString::fromLatin1(Hex("feffe9928665731c6d6a8f9467308308")));
  aes.SetAType(5);
  aes.SetIVMode(1);
  aes.SetIV(QString::fromLatin1(Hex("cafebabefacedbaddecaf888")));
  aes.SetPaddingMode(1);
  aes.inputFormat = ctHexa;
  const QString plain =
      "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
  // The first 128 digits are the 64 ciphertext bytes, the last 32 the 16-byte tag. Encrypt appends
  // the tag and Decrypt expects it there, 160 digits in all.
  const QString expected =
      "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985"
      "4d5c2af327cd64a62cf35abd2ba6fab4";
  EXPECT_EQ(aes.Encrypt(plain), expected);
  EXPECT_EQ(aes.Decrypt(expected), plain);
  QString tampered = expected;
  // Turns the first byte from 42 into 52, so the ciphertext no longer fits the untouched tag.
  tampered[0] = u'5';
  // Gives the exception's message, or an empty string when Decrypt accepts the text, so a missed
  // failure shows up as a mismatch in the checks below.
  auto message = [&](const QString& text) {
    try {
      aes.Decrypt(text);
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message(tampered), "AES-GCM authentication failed.");
  // Here only the tag is damaged, its last byte going from b4 to 00, which shows that the
  // comparison reaches the end of the tag.
  EXPECT_EQ(message(expected.left(expected.size() - 2) + "00"), "AES-GCM authentication failed.");
  // A failed run leaves the object usable.
  EXPECT_EQ(aes.Decrypt(expected), plain);
  EXPECT_EQ(aes.Encrypt(plain), expected);
}

} // namespace
