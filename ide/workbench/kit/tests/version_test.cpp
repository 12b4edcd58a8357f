// Version texts: the ELF version note of programs built with qv_version_note, and every way a
// file can fail to carry one.

#include "ide/workbench/kit/version.h"

#include "ide/model/appcontext.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Probe(const char* AName) { return QStringLiteral(QV_KIT_PROBE_DIR "/") + QLatin1String(AName); }

TEST(VersionTest, NotedProgramsGiveThreeOrFourNumbers) {
  EXPECT_EQ(FileVersionText(Probe("qv_ide_kit_version_1_2_3_0")), QStringLiteral("1.2.3"));
  EXPECT_EQ(FileVersionText(Probe("qv_ide_kit_version_1_2_3_4")), QStringLiteral("1.2.3.4"));
}

TEST(VersionTest, MissingUnnotedTruncatedOrForeignFilesGiveEmpty) {
  QTemporaryDir dir;
  QFile probe(Probe("qv_ide_kit_version_1_2_3_4"));
  ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
  const QByteArray bytes = probe.readAll();
  // The file closes when f goes out of scope, so its data is on disk before FileVersionText opens
  // the returned path.
  auto write = [&](const QString& name, const QByteArray& data) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return f.fileName();
  };
  QByteArray bigEndian = bytes;
  // Byte 5 of an ELF file names the byte order: 1 is little-endian, 2 is big-endian. The reader
  // accepts only 1.
  bigEndian[5] = 2;
  QByteArray hugeTable = bytes;
  for (int i = 0x28; i < 0x30; ++i) hugeTable[i] = char(0x7F);  // section table far past the end
  // Each case stops the reader at a different check. "empty" fails the first 16-byte read and
  // "text" fails the magic, while "head" passes both but is shorter than the 52 or 64 bytes of a
  // full header.
  const QString cases[] = {
      QString(),
      dir.filePath(QStringLiteral("absent")),
      write(QStringLiteral("empty"), QByteArray()),
      write(QStringLiteral("text"), QByteArray("hello, this is not a program at all")),
      write(QStringLiteral("head"), bytes.left(40)),
      write(QStringLiteral("half"), bytes.left(bytes.size() / 2)),
      write(QStringLiteral("be"), bigEndian),
      write(QStringLiteral("table"), hugeTable),
      QCoreApplication::applicationFilePath(),  // an ELF program without our note
  };
  for (const QString& path : cases) EXPECT_EQ(FileVersionText(path), QString()) << path.toStdString();
}

TEST(VersionTest, IdeAndKernelVersionsTaglineAndCopyright) {
  EXPECT_EQ(IdeVersionText(), QStringLiteral("0.0.0"));  // no QuorvelIDE beside the tests
  EXPECT_EQ(KernelVersionText(), QStringLiteral("1.0.24"));
  EXPECT_EQ(ProductTagline(), QStringLiteral("Build, run and debug Quorvel projects."));
  EXPECT_TRUE(CopyrightText().contains(QStringLiteral("Font Awesome Free (CC BY 4.0)")));
}

}  // namespace
