// Project records: the entry-unit rule and the ASCII-only JSON export.
#include "runtime/core/project_catalog.h"
#include "runtime/core/tests/test_support.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Fills in names only, so a test of the entry rule cannot depend on a unit's source or design
// text.
TQvProject ProjectOf(std::initializer_list<const char*> names) {
  TQvProject p;
  for (const char* n : names) p.Units.push_back({QString::fromUtf8(n), QString(), QString()});
  return p;
}

} // namespace

TEST(ProjectCatalog, EntryUnitName) {
  // The match ignores case and position: "main" is second here, and the result is the spelling
  // "Main", not the stored one.
  EXPECT_EQ(Qv::EntryUnitName(ProjectOf({"Form1", "main", "Utils"})), "Main");
  // With no main unit, the unit with the empty name is passed over and Start is returned.
  EXPECT_EQ(Qv::EntryUnitName(ProjectOf({"", "Start"})), "Start");
  EXPECT_EQ(Qv::EntryUnitName(ProjectOf({})), "");
  EXPECT_EQ(Qv::EntryUnitName(ProjectOf({" main"})), " main");  // names are not trimmed
}

TEST(ProjectCatalog, SaveProjectsToFileIsAsciiWithBom) {
  QTemporaryDir dir;
  const QString file = dir.filePath("p.json");
  Qv::SaveProjectsToFile(file, {});
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF[]"));
  f.close();

  TQvProject p;
  p.Guid = "g";
  p.Name = "D\u00e9mo";
  // The expected text below has no key for this path, so exporting it would break the comparison.
  p.SourcePath = "/not/exported";
  p.Units.push_back({"Main", "s := 'caf\u00e9';\r\n", ""});
  Qv::SaveProjectsToFile(file, {p});
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The three byte-order-mark bytes lie above 0x7F and would fail the ASCII loop, so they are cut
  // off first.
  const QByteArray bytes = f.readAll().mid(3);
  for (char c : bytes) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  // Lower-casing keeps the comparison independent of the case of the keys and of the hex digits in
  // the escapes.
  EXPECT_EQ(QString::fromLatin1(bytes).toLower(),
            QString("[{\"guid\":\"g\",\"firmguid\":\"\",\"name\":\"d\\u00e9mo\",\"description\":\"\",\"units\":[{\"unitname\":"
                    "\"main\",\"sourcecode\":\"s := 'caf\\u00e9';\\r\\n\",\"designresource\":\"\"}]}]"));
}

TEST(ProjectCatalog, UnwritableTargetRaisesAndLeavesNothing) {
  QTemporaryDir dir;
  EXPECT_ANY_THROW(Qv::SaveProjectsToFile(dir.filePath("missing/p.json"), {}));
  EXPECT_FALSE(QFile::exists(dir.filePath("missing/p.json")));
}
