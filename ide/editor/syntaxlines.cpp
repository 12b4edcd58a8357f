/*
 * Turns each string-list edit into one range replacement on the text model: a first line, a number
 * of lines to drop and the split text to put there, so one string with line breaks can take
 * several places and move the lines below.
 */
#include "ide/editor/syntaxlines.h"

#include "ide/editor/syntaxtextmodel.h"

int TSyntaxLines::Count() const { return model_.LineCount(); }

QString TSyntaxLines::Strings(int AIndex) const { return model_.LineText(AIndex); }

void TSyntaxLines::SetStrings(int AIndex, const QString& AText) {
  if (AIndex < 0 || AIndex >= Count()) return;
  model_.ReplaceLines(AIndex, 1, SplitSyntaxLines(AText));
}

int TSyntaxLines::Add(const QString& AText) {
  // A memo always holds one line: adding to the single empty line of a new memo fills it.
  if (Count() == 1 && model_.LineLength(0) == 0 && model_.TextLength() == 2) {
    model_.ReplaceLines(0, 1, SplitSyntaxLines(AText));
    return 0;
  }
  // The count is taken before the insert, so the result is the index of the first line added: two
  // lines added to a list of three return 3.
  const int at = Count();
  model_.ReplaceLines(at, 0, SplitSyntaxLines(AText));
  return at;
}

void TSyntaxLines::Insert(int AIndex, const QString& AText) {
  // An index equal to Count() is let through and inserts after the last line.
  if (AIndex < 0 || AIndex > Count()) return;
  model_.ReplaceLines(AIndex, 0, SplitSyntaxLines(AText));
}

void TSyntaxLines::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  model_.ReplaceLines(AIndex, 1, {});
}

void TSyntaxLines::Clear() { model_.ReplaceLines(0, Count(), {}); }

int TSyntaxLines::IndexOf(const QString& AText) const {
  for (int i = 0; i < Count(); ++i)
    if (model_.LineText(i).compare(AText, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TSyntaxLines::Text() const { return model_.Text(); }

void TSyntaxLines::SetText(const QString& AText) { model_.ReplaceLines(0, Count(), SplitSyntaxLines(AText)); }

QStringList TSyntaxLines::ToStringList() const { return model_.LinesList(); }

void TSyntaxLines::AddStrings(const QStringList& ALines) {
  for (const QString& l : ALines) Add(l);
}
