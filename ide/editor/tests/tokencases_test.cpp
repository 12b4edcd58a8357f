// Token cases as files: tests/data/tokens/<case>.txt holds the language, the source lines, "===",
// and the expected tokens, one "<line> <kind> <start> <length>" a row, plus "<line> in-comment"
// where a line ends inside a multi-line comment. Set QV_UPDATE_TOKEN_CASES=1 to print the actual
// result instead of failing.
#include "ide/editor/syntaxtokenizer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

struct TokenCase {
  QString name;
  QString path;
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name.toStdString(); }

// Sorted by name to keep the order steady. The base name also becomes the test's name, so it must
// be unique and made of characters GoogleTest accepts.
std::vector<TokenCase> LoadCases() {
  std::vector<TokenCase> out;
  const QDir dir(QStringLiteral(QV_TEST_DATA_DIR "/tokens"));
  for (const QString& f : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    out.push_back({QFileInfo(f).baseName(), dir.filePath(f)});
  return out;
}

// An unknown language falls back to Pascal without an error.
TSyntaxLanguage LanguageOf(const QString& s) {
  if (s == u"sql") return TSyntaxLanguage::slSql;
  if (s == u"wyxobject") return TSyntaxLanguage::slWyxObject;
  return TSyntaxLanguage::slPascal;
}

class TokenCaseTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenCaseTest, MatchesFile) {
  QFile f(GetParam().path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList rows = QString::fromUtf8(f.readAll()).split(u'\n');
  ASSERT_FALSE(rows.isEmpty());
  const TSyntaxLanguage lang = LanguageOf(rows[0].trimmed());
  QStringList source, expected;
  bool inExpected = false;
  for (int i = 1; i < rows.size(); ++i) {
    // The separator must match exactly; rows before it are source, where blank ones count as
    // lines.
    if (rows[i] == u"===") {
      inExpected = true;
      continue;
    }
    if (inExpected) {
      if (!rows[i].isEmpty()) expected.append(rows[i]);
    } else {
      source.append(rows[i]);
    }
  }
  // Without an expected block, the file's final newline leaves an empty last row that would be
  // taken for a source line.
  if (!inExpected && !source.isEmpty() && source.last().isEmpty()) source.removeLast();
  QStringList actual;
  bool state = false;
  TSyntaxTokens tokens;
  for (int line = 0; line < source.size(); ++line) {
    // The state returned for one line is passed in for the next, which carries an open comment
    // across lines.
    state = TokenizeSyntaxLine(lang, source[line], state, tokens);
    // The column where the next token must start. After a token at 0 with length 5 it is 5, so a
    // gap or an overlap shows at once.
    int covered = 0;
    for (const TSyntaxToken& t : tokens) {
      EXPECT_EQ(t.StartCol, covered) << "gap or overlap on line " << line;
      EXPECT_GE(t.Len, 1);
      covered = t.StartCol + t.Len;
      actual.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(line)
                        .arg(QLatin1String(SyntaxTokenKindName(t.Kind)))
                        .arg(t.StartCol)
                        .arg(t.Len));
    }
    EXPECT_EQ(covered, source[line].size()) << "line " << line << " not covered";
    if (state) actual.append(QStringLiteral("%1 in-comment").arg(line));
  }
  // Only a file without an expected block is printed; one that has it is compared even when the
  // variable is set.
  if (qEnvironmentVariableIsSet("QV_UPDATE_TOKEN_CASES") && !inExpected) {
    std::printf("%s\n===\n%s\n", qPrintable(GetParam().name), qPrintable(actual.join(u'\n')));
    return;
  }
  ASSERT_TRUE(inExpected) << "no expected block";
  EXPECT_EQ(actual.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Files, TokenCaseTest, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return info.param.name.toStdString(); });

}  // namespace
