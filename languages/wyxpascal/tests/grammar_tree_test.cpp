// Syntax trees of small WyxPascal units against the dumps kept next to them
// (engine/compiler/tests/data/wyxpascal: one NAME.pas and one NAME.tree per case).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "engine/compiler/syntax_tree_dump.h"
#include "grammar_test_support.h"

namespace {

QString CasesDir() { return QStringLiteral(QV_SOURCE_DIR "/engine/compiler/tests/data/wyxpascal"); }

QString ReadText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

// What the parser makes of a unit, in the form of the .tree files.
QString Outcome(const QString& source) {
  WyxParser w;
  const TParsingResults r = w.Parse(source);
  QString out = QStringLiteral("result: %1\n").arg(QLatin1String(ResultName(r.Result)));
  if (r.Result == srCorrect) return out + DumpSyntaxTree(w.parser.Node());
  int row = 0, col = 0;
  RowColOf(w.parser.Strings(), r.MaxInputPos - 1, row, col);
  return out + QStringLiteral("syntax error at row %1, column %2\n").arg(row).arg(col);
}

}  // namespace

TEST(WyxPascalTrees, EveryCaseGivesItsExpectedTree) {
  const QDir dir(CasesDir());
  const QStringList cases = dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
  ASSERT_GE(cases.size(), 20) << qPrintable(CasesDir());
  const bool update = qEnvironmentVariableIsSet("QV_UPDATE_EXPECTED");
  for (const QString& name : cases) {
    const QString base = dir.filePath(name.chopped(4));
    const QString actual = Outcome(ReadText(base + QStringLiteral(".pas")));
    if (update) {
      QFile f(base + QStringLiteral(".tree"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(actual.toUtf8());
      continue;
    }
    const QString expected = ReadText(base + QStringLiteral(".tree"));
    EXPECT_FALSE(expected.isEmpty()) << "no expected tree for " << qPrintable(name);
    EXPECT_EQ(actual, expected) << "case " << qPrintable(name);
    // Cases named error_* are the ones the grammar refuses.
    EXPECT_EQ(name.startsWith(QStringLiteral("error_")), !actual.startsWith(QStringLiteral("result: srCorrect")))
        << qPrintable(name);
  }
}
