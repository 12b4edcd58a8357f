// TSyntaxLines: the memo's lines as the string list members hosts use, on the memo's own store.
// Changes made here are the host's: they record no undo step of their own, and the memo
// re-colours, re-measures and reports the change as for any edit. A line given with line breaks
// becomes several lines.
#pragma once

#include <QString>
#include <QStringList>

class TSyntaxTextModel;

class TSyntaxLines {
 public:
  explicit TSyntaxLines(TSyntaxTextModel& AModel) : model_(AModel) {}

  int Count() const;
  QString Strings(int AIndex) const;  // empty outside the list
  QString operator[](int AIndex) const { return Strings(AIndex); }
  void SetStrings(int AIndex, const QString& AText);  // ignored outside the list
  int Add(const QString& AText);
  void Insert(int AIndex, const QString& AText);
  void Delete(int AIndex);
  void Clear();
  int IndexOf(const QString& AText) const;
  // Every line followed by CR LF.
  QString Text() const;
  void SetText(const QString& AText);
  QStringList ToStringList() const;
  void AddStrings(const QStringList& ALines);
  // Between BeginUpdate and the matching EndUpdate the changes still apply at once; the pair is
  // kept for callers written against the string list.
  void BeginUpdate() { ++updates_; }
  void EndUpdate() { updates_ = updates_ > 0 ? updates_ - 1 : 0; }

 private:
  TSyntaxTextModel& model_;
  int updates_ = 0;
};
