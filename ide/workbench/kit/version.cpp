/*
 * Reads a program's version out of an ELF note and supplies the product texts. FileVersionText has
 * ReadVersionNote check the header and walk the section table, passing the bytes of each note
 * section to FindNote until one holds the version. Any failure ends as an empty text, which
 * IdeVersionText turns into "0.0.0". Sizes and offsets from the file are checked before use, as
 * the file may be damaged.
 */
#include "ide/workbench/kit/version.h"

#include "ide/model/applib.h"
#include "ide/model/apppaths.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

// Limits that keep a damaged or hostile file from making the reader allocate or loop much.
constexpr quint64 kMaxSections = 4096;
constexpr quint64 kMaxNoteSectionBytes = 1 << 20;
constexpr quint32 kSectionTypeNote = 7;

struct TElfReader {
  QFile File;
  bool Is64 = false;

  bool ReadAt(quint64 AOffset, void* ABuffer, qint64 ASize) {
    // Subtracting instead of adding keeps a huge offset from wrapping round. In a 100-byte file,
    // 20 bytes at offset 90 are refused because only 10 remain.
    if (AOffset > quint64(File.size()) || quint64(ASize) > quint64(File.size()) - AOffset) return false;
    return File.seek(qint64(AOffset)) && File.read(static_cast<char*>(ABuffer), ASize) == ASize;
  }
};

quint32 U32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
quint64 U64(const uchar* p) { return qFromLittleEndian<quint64>(p); }
quint16 U16(const uchar* p) { return qFromLittleEndian<quint16>(p); }

// Walks the notes of one section for ours; true with the two words when found.
bool FindNote(const QByteArray& AData, quint32& AMs, quint32& ALs) {
  const auto* p = reinterpret_cast<const uchar*>(AData.constData());
  const quint64 size = quint64(AData.size());
  quint64 at = 0;
  // A note starts with three 4-byte words. The subtraction can't go below zero, because at only
  // moves to a next that was checked against size.
  while (size - at >= 12) {
    const quint64 namesz = U32(p + at), descsz = U32(p + at + 4);
    const quint32 type = U32(p + at + 8);
    const quint64 nameAt = at + 12;
    // Name and data are each padded to 4 bytes: a length of 5 takes 8, and 8 stays 8. The 64-bit
    // sums can't overflow from 32-bit lengths.
    const quint64 descAt = nameAt + ((namesz + 3) & ~quint64(3));
    const quint64 next = descAt + ((descsz + 3) & ~quint64(3));
    if (descAt > size || next > size || next <= at) return false;
    // The owner's size includes its closing zero byte, 8 in all for "Quorvel". At least 8 data
    // bytes are required because two words are read below.
    if (type == kVersionNoteType && namesz == sizeof(kVersionNoteOwner) && descsz >= 8 &&
        std::memcmp(p + nameAt, kVersionNoteOwner, sizeof(kVersionNoteOwner)) == 0) {
      AMs = U32(p + descAt);
      ALs = U32(p + descAt + 4);
      return true;
    }
    at = next;
  }
  return false;
}

bool ReadVersionNote(const QString& APath, quint32& AMs, quint32& ALs) {
  TElfReader r;
  r.File.setFileName(APath);
  if (!r.File.open(QIODevice::ReadOnly)) return false;
  uchar ident[64] = {};
  if (!r.ReadAt(0, ident, 16)) return false;
  // The literal is split because E is a hex digit and would otherwise be taken into the \x escape.
  if (std::memcmp(ident, "\x7F" "ELF", 4) != 0 || ident[5] != 1 /* little-endian */) return false;
  if (ident[4] != 1 && ident[4] != 2) return false;
  r.Is64 = ident[4] == 2;
  const qint64 headerSize = r.Is64 ? 64 : 52;
  // The first read took just the 16 bytes that tell the class; now the full header is read for
  // that class.
  if (!r.ReadAt(0, ident, headerSize)) return false;
  const quint64 shoff = r.Is64 ? U64(ident + 0x28) : U32(ident + 0x20);
  const quint64 shentsize = U16(ident + (r.Is64 ? 0x3A : 0x2E));
  const quint64 shnum = U16(ident + (r.Is64 ? 0x3C : 0x30));
  const quint64 minEntry = r.Is64 ? 64 : 40;
  if (shoff == 0 || shnum == 0 || shnum > kMaxSections || shentsize < minEntry) return false;
  for (quint64 i = 0; i < shnum; ++i) {
    uchar sh[64] = {};
    // Entries are stepped by the file's own entry size, which may exceed the part read. A failed
    // read here ends the search, while an unusable note section further down is only skipped.
    if (!r.ReadAt(shoff + i * shentsize, sh, qint64(minEntry))) return false;
    if (U32(sh + 4) != kSectionTypeNote) continue;
    const quint64 offset = r.Is64 ? U64(sh + 0x18) : U32(sh + 0x10);
    const quint64 size = r.Is64 ? U64(sh + 0x20) : U32(sh + 0x14);
    if (size == 0 || size > kMaxNoteSectionBytes) continue;
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (!r.ReadAt(offset, data.data(), qint64(size))) continue;
    if (FindNote(data, AMs, ALs)) return true;
  }
  return false;
}

}  // namespace

QString FileVersionText(const QString& APath) {
  quint32 ms = 0, ls = 0;
  if (APath.isEmpty() || !ReadVersionNote(APath, ms, ls)) return QString();
  const quint32 major = ms >> 16, minor = ms & 0xFFFF, release = ls >> 16, build = ls & 0xFFFF;
  if (build != 0) return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
  return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

QString IdeVersionText() {
  const QString text = FileVersionText(QDir(ExeDir()).filePath(QStringLiteral("QuorvelIDE")));
  return text.isEmpty() ? QStringLiteral("0.0.0") : text;
}

QString KernelVersionText() { return QStringLiteral("1.0.24"); }

QString ProductTagline() {
  return Tr(QStringLiteral("Build, run and debug Quorvel projects.|"
                           "Quorvel projelerini oluşturun, çalıştırın ve hata ayıklayın."));
}

QString CopyrightText() { return QStringLiteral("© Quorvel · Icons: Font Awesome Free (CC BY 4.0)"); }
