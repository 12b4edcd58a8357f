// Code generation over broken sources: every prefix of every script case is compiled,
// silently and for real. Errors are expected; crashes, hangs and foreign exceptions are not.
#include "languages/wyxpascal/tests/codegen_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

TEST(WyxPascalCodegenRobustness, PrefixesOfEveryCaseCompileWithoutCrashing) {
  const QDir dir(QStringLiteral(QV_SOURCE_DIR "/languages/wyxpascal/tests/cases"));
  int compiled = 0;
  for (const QString& file : dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    for (int cut = 0; cut <= text.size(); cut += 5) {
      const QString prefix = text.left(cut);
      wyxtest::Unit silent(prefix);
      EXPECT_NO_THROW(silent.unit->SilentCompile()) << file.toStdString() << " cut " << cut;
      wyxtest::Unit loud(prefix);
      try {
        loud.Compile();
        ++compiled;
      } catch (const Exception&) {
        // a compile error: fine
      }
    }
  }
  EXPECT_GT(compiled, 0);
}

}  // namespace
