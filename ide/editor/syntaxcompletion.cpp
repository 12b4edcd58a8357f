/*
 * Turns the prefix left of the caret into a ranked list of completion items, and prepares snippet
 * bodies for insertion. CollectCompletions queries the providers, which filter their candidates
 * through MatchesCompletionPrefix and attach fixed scores. Those scores put snippets (100) before
 * the extra Pascal words (90), keywords (80) and words found in the text (50). ExpandSnippetBody
 * is a separate step that works on a body alone.
 */
#include "ide/editor/syntaxcompletion.h"

#include "ide/editor/syntaxkeywords.h"
#include "ide/editor/syntaxtextmodel.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace {

// Only A to Z change, so the keys built from it do not depend on the locale; letters such as Ä and
// ä stay distinct.
QString AsciiLower(const QString& s) {
  QString out = s;
  for (QChar& c : out)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(char16_t(c.unicode() + 32));
  return out;
}

bool IsAsciiLetterOrUnderscore(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
}

}  // namespace

bool MatchesCompletionPrefix(const QString& AText, const QString& APrefix) {
  if (APrefix.isEmpty()) return true;
  if (AText.size() < APrefix.size()) return false;
  return AText.startsWith(APrefix, Qt::CaseInsensitive);
}

std::vector<TSyntaxCompletionItem> TSyntaxKeywordCompleter::GetCompletions(const TSyntaxCompleteContext& ACtx) {
  const TSyntaxLanguage lang = owner_ ? owner_->Language() : TSyntaxLanguage::slPascal;
  std::span<const char16_t* const> block = SyntaxKeywords::PascalKeywords();
  if (lang == TSyntaxLanguage::slWyxObject) block = SyntaxKeywords::WyxObjectKeywords();
  if (lang == TSyntaxLanguage::slSql) block = SyntaxKeywords::SqlKeywords();
  std::vector<TSyntaxCompletionItem> out;
  for (const char16_t* w : block) {
    const QString word = QString::fromUtf16(w);
    if (MatchesCompletionPrefix(word, ACtx.Prefix))
      out.push_back({word, word, QStringLiteral("keyword"), TSyntaxCompletionKind::sckKeyword, 80});
  }
  // These words lie outside the keyword block, so they need their own loop; their higher score
  // lists them above the plain keywords.
  if (lang == TSyntaxLanguage::slPascal)
    for (const char16_t* w : SyntaxKeywords::CompletionWords()) {
      const QString word = QString::fromUtf16(w);
      if (MatchesCompletionPrefix(word, ACtx.Prefix))
        out.push_back({word, word, QStringLiteral("quorvel"), TSyntaxCompletionKind::sckKeyword, 90});
    }
  return out;
}

std::vector<TSyntaxCompletionItem> TSyntaxTextCompleter::GetCompletions(const TSyntaxCompleteContext& ACtx) {
  std::vector<TSyntaxCompletionItem> out;
  if (!owner_) return out;
  QSet<QString> seen;
  const TSyntaxLanguage lang = owner_->Language();
  for (int l = 0; l < owner_->LineCount(); ++l) {
    const QString line = owner_->LineText(l);
    int i = 0;
    while (i < line.size()) {
      // A digit cannot start a word and is skipped alone, so "2abc" yields "abc".
      if (!IsAsciiLetterOrUnderscore(line[i])) {
        ++i;
        continue;
      }
      int j = i + 1;
      while (j < line.size() && (IsAsciiLetterOrUnderscore(line[j]) || (line[j] >= u'0' && line[j] <= u'9'))) ++j;
      const QString word = line.mid(i, j - i);
      // Move past the word before the filters below, because their continue would otherwise scan
      // it forever.
      i = j;
      if (word.size() <= 1 || !MatchesCompletionPrefix(word, ACtx.Prefix) || IsSyntaxKeyword(word, lang)) continue;
      const QString key = AsciiLower(word);
      if (seen.contains(key)) continue;
      seen.insert(key);
      out.push_back({word, word, QStringLiteral("identifier"), TSyntaxCompletionKind::sckText, 50});
    }
  }
  return out;
}

const std::vector<TSyntaxSnippet>& SyntaxSnippets() {
  static const std::vector<TSyntaxSnippet> snippets = {
      {u"begin", u"begin..end", u"begin\r\n  ${0}\r\nend;"},
      {u"if", u"if then", u"if ${1:Condition} then\r\n  ${0}"},
      {u"ife", u"if then else", u"if ${1:Condition} then\r\n  ${2}\r\nelse\r\n  ${0}"},
      {u"for", u"for loop", u"for ${1:I} := ${2:0} to ${3:Count} - 1 do\r\n  ${0}"},
      {u"while", u"while loop", u"while ${1:Condition} do\r\n  ${0}"},
      {u"proc", u"procedure", u"procedure ${1:Name};\r\nbegin\r\n  ${0}\r\nend;"},
      {u"func", u"function", u"function ${1:Name}: ${2:Integer};\r\nbegin\r\n  ${0}\r\nend;"},
      {u"try", u"try finally", u"try\r\n  ${1}\r\nfinally\r\n  ${0}\r\nend;"},
  };
  return snippets;
}

std::vector<TSyntaxCompletionItem> TSyntaxSnippetCompleter::GetCompletions(const TSyntaxCompleteContext& ACtx) {
  std::vector<TSyntaxCompletionItem> out;
  for (const TSyntaxSnippet& s : SyntaxSnippets()) {
    const QString trigger = QString::fromUtf16(s.Trigger);
    // The trigger decides, not the caption: "ife" finds "if then else", while "procedure" finds
    // nothing because that trigger is only "proc".
    if (MatchesCompletionPrefix(trigger, ACtx.Prefix))
      out.push_back({QString::fromUtf16(s.Caption), QString::fromUtf16(s.Body), QStringLiteral("snippet:") + trigger,
                     TSyntaxCompletionKind::sckSnippet, 100});
  }
  return out;
}

std::vector<TSyntaxCompletionItem> CollectCompletions(const std::vector<ISyntaxCompleterPtr>& AProviders,
                                                      const TSyntaxCompleteContext& ACtx, bool AEnableSnippets,
                                                      const ISyntaxCompleter* ASnippetProvider) {
  std::vector<TSyntaxCompletionItem> items;
  QSet<QString> keys;
  for (const ISyntaxCompleterPtr& p : AProviders) {
    // The built-in snippet provider is recognised by pointer; snippet items from other providers
    // are dropped one by one below.
    if (!p || (!AEnableSnippets && p.get() == ASnippetProvider)) continue;
    for (TSyntaxCompletionItem& it : p->GetCompletions(ACtx)) {
      if (!AEnableSnippets && it.Kind == TSyntaxCompletionKind::sckSnippet) continue;
      // The kind is part of the key, so a keyword and a snippet both captioned "procedure" become
      // "procedure|1" and "procedure|2", and both stay.
      const QString key = AsciiLower(it.Caption) + u'|' + QString::number(int(it.Kind));
      if (keys.contains(key)) continue;
      keys.insert(key);
      items.push_back(std::move(it));
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const TSyntaxCompletionItem& a, const TSyntaxCompletionItem& b) {
    if (a.Score != b.Score) return a.Score > b.Score;
    return AsciiLower(a.Caption) < AsciiLower(b.Caption);
  });
  return items;
}

QString CompletionRowText(const TSyntaxCompletionItem& AItem) {
  if (AItem.Detail.isEmpty()) return AItem.Caption;
  return AItem.Caption + QStringLiteral("  \u2014  ") + AItem.Detail;
}

// Copies plain characters and replaces each ${number:placeholder} by its placeholder, noting where
// it landed. "if ${1:Condition} then\r\n  ${0}" gives stop 1 at 3 with length 9 and stop 0 at 20
// with length 0. Positions count a line break as one character, because Text holds only LF.
TSnippetExpansion ExpandSnippetBody(const QString& ABody) {
  QString body = ABody;
  // CRLF pairs go first; replacing lone CRs first would turn each pair into two line breaks.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(u'\r', u'\n');
  TSnippetExpansion out;
  std::map<int, TSyntaxTabStop> stops;
  qsizetype i = 0;
  while (i < body.size()) {
    if (body[i] == u'$' && i + 1 < body.size() && body[i + 1] == u'{') {
      i += 2;
      int number = 0;
      while (i < body.size() && body[i] >= u'0' && body[i] <= u'9') {
        // The cap keeps a long run of digits from overflowing int. With no digits, as in "${}",
        // the number stays 0.
        number = std::min(number * 10 + (body[i].unicode() - u'0'), 1'000'000);
        ++i;
      }
      QString placeholder;
      if (i < body.size() && body[i] == u':') {
        // The first closing brace ends the placeholder, so placeholders cannot nest. Without one,
        // the rest of the body becomes the placeholder.
        const qsizetype close = body.indexOf(u'}', i + 1);
        const qsizetype end = close < 0 ? body.size() : close;
        placeholder = body.mid(i + 1, end - i - 1);
        i = end;
      }
      // Anything else after the number stays as text: "${1x}" records an empty stop 1 and then
      // copies "x}".
      if (i < body.size() && body[i] == u'}') ++i;
      // Record the stop before appending, so that Start is the placeholder's first character.
      stops[number] = {int(out.Text.size()), int(placeholder.size())};
      out.Text += placeholder;
      continue;
    }
    out.Text += body[i];
    ++i;
  }
  for (const auto& [n, s] : stops) out.Stops.emplace_back(n, s);
  return out;
}
