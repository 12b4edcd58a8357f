// Completion and snippets of the code editor: the provider interface, the three built-in
// providers (keywords of the language, identifiers of the text, WyxPascal snippets), merging of
// their items, and the expansion of a snippet body into text and tab stops. No display here.
#pragma once

#include "ide/editor/syntaxtypes.h"

#include <QString>

#include <memory>
#include <vector>

class TSyntaxTextModel;

struct TSyntaxCompleteContext {
  QString Prefix;  // the identifier characters left of the caret
  TSyntaxCaret Caret;
  QString LineText;
};

enum class TSyntaxCompletionKind : uint8_t { sckText, sckKeyword, sckSnippet };

struct TSyntaxCompletionItem {
  QString Caption;     // shown, sorted and compared for duplicates
  QString InsertText;  // inserted on acceptance (a snippet's body)
  QString Detail;      // shown after the caption
  TSyntaxCompletionKind Kind = TSyntaxCompletionKind::sckText;
  int Score = 0;  // higher first
};

struct TSyntaxTabStop {
  int Start = 0;  // linear offset (line breaks count two)
  int Len = 0;
};

// A completion provider. Hosts add their own next to the built-in ones.
class ISyntaxCompleter {
 public:
  virtual ~ISyntaxCompleter() = default;
  virtual std::vector<TSyntaxCompletionItem> GetCompletions(const TSyntaxCompleteContext& ACtx) = 0;
};
using ISyntaxCompleterPtr = std::shared_ptr<ISyntaxCompleter>;

// Empty prefix: everything; otherwise the text starts with the prefix, ignoring case.
bool MatchesCompletionPrefix(const QString& AText, const QString& APrefix);

// Keywords of the owner's language (WyxPascal without an owner); for WyxPascal also the four
// completion words.
class TSyntaxKeywordCompleter : public ISyntaxCompleter {
 public:
  explicit TSyntaxKeywordCompleter(const TSyntaxTextModel* AOwner) : owner_(AOwner) {}
  std::vector<TSyntaxCompletionItem> GetCompletions(const TSyntaxCompleteContext& ACtx) override;

 private:
  const TSyntaxTextModel* owner_;
};

// Identifiers of the owner's text that are longer than one character and no keywords; each
// spelling once, the first occurrence's case winning.
class TSyntaxTextCompleter : public ISyntaxCompleter {
 public:
  explicit TSyntaxTextCompleter(const TSyntaxTextModel* AOwner) : owner_(AOwner) {}
  std::vector<TSyntaxCompletionItem> GetCompletions(const TSyntaxCompleteContext& ACtx) override;

 private:
  const TSyntaxTextModel* owner_;
};

struct TSyntaxSnippet {
  const char16_t* Trigger;
  const char16_t* Caption;
  const char16_t* Body;
};
// The eight WyxPascal snippets, in table order.
const std::vector<TSyntaxSnippet>& SyntaxSnippets();

class TSyntaxSnippetCompleter : public ISyntaxCompleter {
 public:
  std::vector<TSyntaxCompletionItem> GetCompletions(const TSyntaxCompleteContext& ACtx) override;
};

// Asks the providers in order and merges: snippet items dropped unless snippets are on (and the
// built-in snippet provider not asked then), the first item kept per lower-cased caption and kind,
// then a stable sort by score (higher first) and caption (ASCII case ignored); ties keep the
// providers' order.
std::vector<TSyntaxCompletionItem> CollectCompletions(const std::vector<ISyntaxCompleterPtr>& AProviders,
                                                      const TSyntaxCompleteContext& ACtx, bool AEnableSnippets,
                                                      const ISyntaxCompleter* ASnippetProvider);

// The text of one popup row: the caption, and "  —  " and the detail when there is one.
QString CompletionRowText(const TSyntaxCompletionItem& AItem);

// A snippet body turned into text (LF line breaks) and tab stops: stop number to (position in the
// text, length), in ascending number order; a later stop with a number replaces an earlier one.
struct TSnippetExpansion {
  QString Text;
  std::vector<std::pair<int, TSyntaxTabStop>> Stops;  // (number, stop relative to the text)
};
TSnippetExpansion ExpandSnippetBody(const QString& ABody);
