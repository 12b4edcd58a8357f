// Whole-file text reading and writing.
//
// Reading looks for a byte order mark (UTF-8 EF BB BF, UTF-16 LE FF FE, UTF-16 BE FE FF);
// without one the bytes are taken as UTF-8 (sequences that are not UTF-8 become U+FFFD).
// Writing always goes to a temporary file beside the target that is then moved over it, so
// a failed write leaves the old file whole.
#pragma once

#include <QByteArray>
#include <QString>

enum class TTextEncoding {
  Utf8,     // UTF-8 without byte order mark
  Utf8Bom,  // UTF-8 with byte order mark
  Utf16LE,  // UTF-16 little-endian with byte order mark
  Utf16BE   // UTF-16 big-endian with byte order mark
};

// Decodes file bytes as described above; `detected` receives the encoding found.
QString DecodeTextBytes(const QByteArray& bytes, TTextEncoding* detected = nullptr);
// The bytes of `text` in `encoding`, byte order mark included where the encoding has one.
QByteArray EncodeTextBytes(const QString& text, TTextEncoding encoding);

// Reads the whole file. Raises EFOpenError "Cannot open file \"<name>\". <reason>" when the
// file cannot be opened and EReadError "Cannot read file \"<name>\". <reason>" when reading fails.
QString ReadTextFile(const QString& fileName, TTextEncoding* detected = nullptr);
// Reads the whole file as bytes, with the same errors.
QByteArray ReadFileBytes(const QString& fileName);

// Writes `text` in `encoding`. Raises EFCreateError "Cannot create file \"<name>\". <reason>"
// when the temporary file cannot be created and EWriteError "Cannot write file \"<name>\".
// <reason>" when writing or the final move fails; the old file stays as it was in both cases.
void WriteTextFile(const QString& fileName, const QString& text,
                   TTextEncoding encoding = TTextEncoding::Utf8);
// Same for raw bytes.
void WriteFileBytes(const QString& fileName, const QByteArray& bytes);
// UTF-8 with or without byte order mark.
inline void WriteTextFile(const QString& fileName, const QString& text, bool withBom) {
  WriteTextFile(fileName, text, withBom ? TTextEncoding::Utf8Bom : TTextEncoding::Utf8);
}
