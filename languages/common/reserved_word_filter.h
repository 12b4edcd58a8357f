#pragma once
// The identifier check the script languages share: a reserved word is no identifier, except
// where the grammar nests a rule in itself (a node whose parent and grandparent are one rule).

#include <QSet>
#include <QString>
#include <QStringList>

class TNoTerminalNode;

class TReservedWordFilter {
public:
  explicit TReservedWordFilter(const QStringList& words);
  // The word in any letter case.
  bool IsReserved(const QString& text) const { return FWords.contains(text.toLower()); }
  bool AcceptId(TNoTerminalNode* node) const;

private:
  QSet<QString> FWords;
  // Bit n is set when some reserved word has n characters: most identifiers are told apart by
  // their length alone, without building their text.
  quint64 FLengths = 0;
};
