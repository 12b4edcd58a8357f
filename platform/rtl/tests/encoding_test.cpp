/*
 * Checks the runtime layer's text encoders and decoders: GUID text, Base64, URL escapes and
 * SHA-256. Most tests run a table of pairs through an encoder, send the text back through the
 * matching decoder and expect the starting value. Bad input must make the strict decoders throw
 * EConvertError, while their Try forms return false and leave the output argument as it was. The
 * last test feeds seeded noise to the same functions.
 */
#include "platform/rtl/encoding.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

TEST(GuidText, RoundTripAndShape) {
  QSet<QString> seen;
  // The fixed 4 and the [89AB] class are the version and variant marks of a random GUID, so
  // CreateGUID has to set those bits as well as fill in random ones.
  const QRegularExpression shape(
      QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"));
  for (int i = 0; i < 50; ++i) {
    const TGUID g = CreateGUID();
    const QString text = GUIDToString(g);
    EXPECT_TRUE(shape.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(StringToGUID(text), g);
    EXPECT_EQ(GUIDToString(g, false), text.mid(1, 36));
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 50);
}

TEST(GuidText, KnownValueAndLowerCaseInput) {
  const QString text = QStringLiteral("{3e41ea7d-b868-4f10-a9ef-59d9a39113ce}");
  const TGUID g = StringToGUID(text);
  EXPECT_EQ(g.D1, 0x3E41EA7Du);
  EXPECT_EQ(g.D2, 0xB868);
  EXPECT_EQ(g.D3, 0x4F10);
  // D4 holds the last two groups as bytes in reading order, so D4[0] is the A9 that opens the
  // fourth group and D4[7] the CE that ends the text.
  EXPECT_EQ(g.D4[0], 0xA9);
  EXPECT_EQ(g.D4[7], 0xCE);
  EXPECT_EQ(GUIDToString(g), QStringLiteral("{3E41EA7D-B868-4F10-A9EF-59D9A39113CE}"));
  EXPECT_TRUE(TGUID().IsEmpty());
  EXPECT_EQ(GUIDToString(TGUID()), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
}

TEST(GuidText, BadTextIsRefused) {
  // A length check is not enough here: the entry with the misplaced separator still has 38
  // characters, and the one with a plus sign would pass a number parser that accepts signs.
  const char* bad[] = {
      "",
      "{}",
      "3E41EA7D-B868-4F10-A9EF-59D9A39113CE",     // no braces
      "{3E41EA7D-B868-4F10-A9EF-59D9A39113C}",    // short
      "{3E41EA7D-B868-4F10-A9EF-59D9A39113CEE}",  // long
      "{3E41EA7D_B868-4F10-A9EF-59D9A39113CE}",   // wrong separator
      "{3E41EA7D-B868-4F10-A9EF-59D9A39113CG}",   // not hex
      "{3E41EA7D-B868-4F10-A9E-F59D9A39113CE}",   // separator misplaced
      "{+E41EA7D-B868-4F10-A9EF-59D9A39113CE}",
  };
  for (const char* text : bad) {
    const QString s = QString::fromLatin1(text);
    EXPECT_FALSE(IsValidGUIDText(s)) << text;
    try {
      StringToGUID(s);
      ADD_FAILURE() << "accepted " << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid GUID value").arg(s));
    }
  }
}

TEST(Base64, EncodeTable) {
  struct Case {
    const char* data;
    const char* base64;
  } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Base64Encode(QByteArray(c.data)), QLatin1String(c.base64)) << c.data;
    EXPECT_EQ(Base64Decode(QLatin1String(c.base64)), QByteArray(c.data)) << c.base64;
  }
  // The length is passed because the data ends in a zero byte, where a plain C string would stop.
  // The bits split into 63, 63, 56 and 0, which gives //4A.
  EXPECT_EQ(Base64Encode(QByteArray("\xFF\xFE\x00", 3)), QStringLiteral("//4A"));
}

TEST(Base64, LineBreaksEvery76Characters) {
  // 57 bytes fill exactly one line; 100 bytes give 76 characters, CR LF and the rest.
  const QByteArray exact(57, 'x');
  EXPECT_EQ(Base64Encode(exact, true), Base64Encode(exact));
  // A break goes only between lines, so a text that ends exactly at 76 characters gets none. The
  // 100 bytes below make 136 characters, split as 76 and 60.
  EXPECT_EQ(Base64Encode(exact, true).size(), 76);
  QByteArray data;
  for (int i = 0; i < 100; ++i) data.append(char(i));
  const QString wrapped = Base64Encode(data, true);
  const QStringList lines = wrapped.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].size(), 76);
  EXPECT_EQ(lines[0] + lines[1], Base64Encode(data));
  EXPECT_FALSE(wrapped.endsWith(u'\n'));
  EXPECT_EQ(Base64Decode(wrapped), data);
  EXPECT_EQ(Base64Decode(QStringLiteral(" Zm9v\r\nYmFy \n\t")), QByteArray("foobar"));
}

TEST(Base64, StrictDecoderReportsBadInput) {
  // Besides foreign characters and wrong padding, the list has texts whose unused low bits are not
  // zero. In Zh== the h is 33, binary 100001; two bits complete the byte and the remaining 0001
  // would be lost, so only Zg== is accepted for that byte.
  const char* bad[] = {"Zm9v!", "Zg=", "Z", "Zm9vY", "Zg==Zg==", "Zm9v===", "Zh==", "Zm9=", "=Zg="};
  for (const char* text : bad) {
    QByteArray out("keep");
    EXPECT_FALSE(TryBase64Decode(QLatin1String(text), out)) << text;
    EXPECT_EQ(out, QByteArray("keep")) << text;
    EXPECT_THROW(Base64Decode(QLatin1String(text)), EConvertError) << text;
  }
  // Unpadded input of a valid length is accepted.
  EXPECT_EQ(Base64Decode(QStringLiteral("Zg")), QByteArray("f"));
  EXPECT_THROW(Base64Decode(QString::fromUtf8("Zm9v\xC3\xA9")), EConvertError);
}

TEST(Base64, LenientDecoderSkipsForeignCharacters) {
  EXPECT_EQ(Base64DecodeLenient(QStringLiteral("Zm9v!YmFy")), QByteArray("foobar"));
  // Padding is skipped like a foreign character and does not end the data. What remains is ZgZg,
  // whose 24 bits are the bytes 66, 06 and 60 in hex.
  EXPECT_EQ(Base64DecodeLenient(QStringLiteral("Zg==Zg==")), QByteArray("f\x06`"));
  EXPECT_EQ(Base64DecodeLenient(QStringLiteral("***")), QByteArray());
  // One character carries six bits, too few for a byte, so the result is empty.
  EXPECT_EQ(Base64DecodeLenient(QStringLiteral("Z")), QByteArray());
  EXPECT_EQ(Base64DecodeLenient(QString::fromUtf8("Y\xC3\xA9WJj")), QByteArray("abc"));
}

TEST(UrlEncoding, FormAndPercentStyles) {
  struct Case {
    const char* text;
    const char* form;
    const char* percent;
  } cases[] = {
      {"", "", ""},
      {"abc-XYZ_0.9~", "abc-XYZ_0.9~", "abc-XYZ_0.9~"},
      {"a b", "a+b", "a%20b"},
      {"a+b=c&d", "a%2Bb%3Dc%26d", "a%2Bb%3Dc%26d"},
      {"/?#%", "%2F%3F%23%25", "%2F%3F%23%25"},
      {"\xC3\xA7\xC4\x9F", "%C3%A7%C4%9F", "%C3%A7%C4%9F"},  // Turkish letters as UTF-8
      {"\xF0\x9F\x98\x80", "%F0%9F%98%80", "%F0%9F%98%80"},  // outside the BMP
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(UrlEncode(text, uesForm), QLatin1String(c.form)) << c.text;
    EXPECT_EQ(UrlEncode(text, uesPercent), QLatin1String(c.percent)) << c.text;
    EXPECT_EQ(UrlDecode(QLatin1String(c.form), uesForm), text) << c.form;
    EXPECT_EQ(UrlDecode(QLatin1String(c.percent), uesPercent), text) << c.percent;
  }
  // The style decides what a plus means: percent style keeps it, form style turns it into a space.
  // An escaped %2b is a plus in both. The call without a style below shows that form is the
  // default.
  EXPECT_EQ(UrlDecode(QStringLiteral("a+b%2b"), uesPercent), QStringLiteral("a+b+"));
  EXPECT_EQ(UrlDecode(QStringLiteral("a+b%2b"), uesForm), QStringLiteral("a b+"));
  EXPECT_EQ(UrlDecode(QString::fromUtf8("\xC3\xA7+x")), QString::fromUtf8("\xC3\xA7 x"));
}

TEST(UrlEncoding, BadPercentSequences) {
  const char* bad[] = {"%", "%4", "a%zz", "%%41", "abc%2"};
  for (const char* text : bad) {
    QString out = QStringLiteral("keep");
    EXPECT_FALSE(TryUrlDecode(QLatin1String(text), out)) << text;
    EXPECT_EQ(out, QStringLiteral("keep"));
    EXPECT_THROW(UrlDecode(QLatin1String(text)), EConvertError) << text;
  }
  // Bytes that are not UTF-8 decode to replacement characters, not to an error.
  EXPECT_EQ(UrlDecode(QStringLiteral("%FFa")), QString(QChar(0xFFFD)) + u'a');
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(QByteArray()),
            QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  EXPECT_EQ(Sha256Hex(QByteArray("abc")),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  EXPECT_EQ(Sha256Hex(QStringLiteral("abc")), Sha256Hex(QByteArray("abc")));
  // Text is hashed as UTF-8.
  EXPECT_EQ(Sha256Hex(QString::fromUtf8("\xC3\xA7")), Sha256Hex(QByteArray("\xC3\xA7")));
  // A million bytes are 15625 blocks of 64, so this covers hashing over many blocks, which the
  // short inputs do not.
  EXPECT_EQ(Sha256Hex(QByteArray(1000000, 'a')),
            QStringLiteral("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"));
}

TEST(EncodingGarbage, RandomTextNeverCrashesAndRoundTrips) {
  // Deterministic noise: every decoder either accepts or refuses, and what the encoders
  // produce always decodes back.
  quint32 seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 300; ++round) {
    QByteArray bytes;
    QString text;
    const int n = int(next() % 40);
    for (int i = 0; i < n; ++i) {
      bytes.append(char(next() >> 16));
      // The shift binds before the mask. Even rounds keep seven bits and give ASCII, where escapes
      // and Base64 letters are likely; odd rounds give any UTF-16 unit, lone surrogates included.
      text.append(QChar(char16_t(next() >> 16 & (round % 2 ? 0xFFFF : 0x7F))));
    }
    QByteArray decoded;
    TryBase64Decode(text, decoded);
    Base64DecodeLenient(text);
    QString url;
    TryUrlDecode(text, url, uesForm);
    TryUrlDecode(text, url, uesPercent);
    IsValidGUIDText(text);
    EXPECT_EQ(Base64Decode(Base64Encode(bytes, round % 3 == 0)), bytes);
    EXPECT_EQ(Base64DecodeLenient(Base64Encode(bytes, true)), bytes);
    // Random bytes that are not UTF-8 turn into replacement characters here, so the string can be
    // written as UTF-8 and must come back unchanged.
    const QString valid = QString::fromUtf8(bytes);  // lone surrogates are no valid text
    EXPECT_EQ(UrlDecode(UrlEncode(valid, uesForm), uesForm), valid);
    EXPECT_EQ(UrlDecode(UrlEncode(valid, uesPercent), uesPercent), valid);
  }
}
