// TStringList: an ordered list of strings, each with an untyped object pointer.
//
// Behaviour follows the classic class:
// - `Text` puts LineBreak (CR LF by default) after every line, the last included; assigning
//   it splits at CR LF, LF or CR and a trailing break adds no empty line.
// - `IndexOf`, `IndexOfName`, `Find` and sorting compare without case unless `CaseSensitive`
//   (case-insensitive comparison uses Unicode case folding; both are ordinal, not locale).
// - On a `Sorted` list `Add` inserts in order and `Duplicates` applies (dupIgnore returns the
//   index of the line already there, dupError raises EStringListError "String list does not
//   allow duplicates"); `Insert` and writing `Strings[i]` raise "Operation not allowed on
//   sorted list".
// - Bad indexes raise EStringListError "List index out of bounds (%d)".
// - `OnChanging` runs before and `OnChange` after every change (once around a
//   BeginUpdate/EndUpdate pair). A hook may raise to refuse the change: the list then holds
//   the lines it had before the change (before BeginUpdate for a batch) and the exception
//   goes on to the caller. Every operation is all-or-nothing in the same way.
// - `Exchange` is allowed on a sorted list, as in the classic class; the caller keeps the order.
// - Objects are not owned: the list never frees them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/rtl/textfile.h"

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
  using TNotifyEvent = std::function<void(TStringList& sender)>;
  // <0, 0, >0 for the lines at index1 and index2.
  using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

  TStringList();
  // Copies lines, objects and settings (not the hooks).
  TStringList(const TStringList& other);
  TStringList& operator=(const TStringList& other);
  virtual ~TStringList();

  int Count() const { return int(FItems.size()); }
  QString Strings(int index) const;
  QString operator[](int index) const { return Strings(index); }
  void SetStrings(int index, const QString& s);
  void* Objects(int index) const;
  void SetObjects(int index, void* object);

  int Add(const QString& s);
  int AddObject(const QString& s, void* object);
  void Insert(int index, const QString& s);
  void InsertObject(int index, const QString& s, void* object);
  void Delete(int index);
  void Clear();
  void Move(int curIndex, int newIndex);
  void Exchange(int index1, int index2);

  int IndexOf(const QString& s) const;
  int IndexOfName(const QString& name) const;
  int IndexOfObject(const void* object) const;
  // Binary search of a sorted list: true when found, `index` the first match or the place to
  // insert. On an unsorted list the result is meaningless (as in the classic class).
  bool Find(const QString& s, int& index) const;

  // Part before the first NameValueSeparator, "" when the line has none.
  QString Names(int index) const;
  // Value of the first line named `name`, "" when there is none.
  QString Values(const QString& name) const;
  // Sets the value of the first line named `name`; adds a line when there is none; an empty
  // value removes the line.
  void SetValues(const QString& name, const QString& value);
  // Part after the first NameValueSeparator, "" when the line has none.
  QString ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const QString& value);

  QString Text() const;
  void SetText(const QString& text);
  // DelimitedText with Delimiter "," and QuoteChar '"' (StrictDelimiter as set).
  QString CommaText() const;
  void SetCommaText(const QString& text);
  QString DelimitedText() const;
  void SetDelimitedText(const QString& text);

  QChar Delimiter() const { return FDelimiter; }
  void SetDelimiter(QChar c) { FDelimiter = c; }
  QChar QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(QChar c) { FQuoteChar = c; }
  QChar NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(QChar c) { FNameValueSeparator = c; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool v) { FStrictDelimiter = v; }
  QString LineBreak() const { return FLineBreak; }
  void SetLineBreak(const QString& s) { FLineBreak = s; }
  // When false, Text leaves out the break after the last line.
  bool TrailingLineBreak() const { return FTrailingLineBreak; }
  void SetTrailingLineBreak(bool v) { FTrailingLineBreak = v; }

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool v);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool v);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates d) { FDuplicates = d; }
  int Capacity() const { return int(FItems.capacity()); }
  // Raises EStringListError "List capacity out of bounds (%d)" below Count.
  void SetCapacity(int capacity);

  // Stable sort (equal lines keep their order). Does nothing on a sorted list.
  void Sort();
  // Stable sort with `compare`, which sees the lines as they were before sorting. Does
  // nothing on a sorted list.
  void CustomSort(const TStringListSortCompare& compare);

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Replaces lines and objects with those of `source` and copies its settings (not hooks).
  void Assign(const TStringList& source);
  void AddStrings(const TStringList& source);
  void AddStrings(const QStringList& lines);
  QStringList ToStringList() const;
  bool Equals(const TStringList& other) const;

  // Text of the file, with byte order mark detection (UTF-8 without one by default).
  void LoadFromFile(const QString& fileName);
  // Writes Text; replaces the file only once all of it is written.
  void SaveToFile(const QString& fileName, TTextEncoding encoding = TTextEncoding::Utf8);

  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

protected:
  // Ordinal comparison honouring CaseSensitive.
  virtual int CompareStrings(const QString& a, const QString& b) const;

private:
  struct TItem {
    QString FString;
    void* FObject = nullptr;
  };

  [[noreturn]] static void IndexError(int index);
  void CheckIndex(int index) const;
  void CheckNotSorted() const;
  void Changing();
  void Changed();
  // Runs `change` between Changing and Changed, restoring the old lines when anything in
  // between (the change itself or a hook) raises.
  // `mayFailMidway` marks changes that can raise after altering the lines (several steps).
  template <typename F>
  void Mutate(F&& change, bool mayFailMidway = false);
  // Position for `s` in a sorted list honouring Duplicates; -1 for dupIgnore with a match.
  int SortedInsertPos(const QString& s, int* existing) const;
  int AddItem(const QString& s, void* object);
  // Replaces line `index` by `line`, keeping its object (a sorted list re-sorts it).
  void ReplaceLine(int index, const QString& line);
  // Reorders the lines by `compare` (on the indexes of the lines as they were before).
  void SortItems(const std::function<int(int, int)>& compare);
  QString JoinDelimited(QChar delimiter, QChar quote) const;
  void SplitDelimited(const QString& text, QChar delimiter, QChar quote);
  void CopySettings(const TStringList& source);

  QList<TItem> FItems;
  QList<TItem> FUpdateBackup;
  int FUpdateCount = 0;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
  QChar FDelimiter = u',';
  QChar FQuoteChar = u'"';
  QChar FNameValueSeparator = u'=';
  bool FStrictDelimiter = false;
  bool FTrailingLineBreak = true;
  QString FLineBreak = QStringLiteral("\r\n");
};
