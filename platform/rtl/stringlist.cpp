/*
 * Keeps lines with their object pointers in one implicitly shared item array and makes edits to
 * them revocable. An edit normally checks its arguments first, then hands a small step to Mutate,
 * which runs the hooks around it and puts the old array back if something raises. While a batch is
 * open the hooks stay silent and a second copy, taken when the batch began, serves for the
 * rollback. Sorted lists rest on one binary search, which serves both lookup and the choice of
 * insert position, so the order must match the current comparison. Parsing of text and delimited
 * strings feeds items through the same sorted insert.
 */
#include "platform/rtl/stringlist.h"

#include "platform/rtl/exceptions.h"

#include <vector>

TStringList::TStringList() = default;

// The hooks and the update count keep their defaults, so a copy made during a batch starts outside
// it.
TStringList::TStringList(const TStringList& other) : FItems(other.FItems) { CopySettings(other); }

TStringList& TStringList::operator=(const TStringList& other) {
  if (this != &other) Assign(other);
  return *this;
}

TStringList::~TStringList() = default;

void TStringList::IndexError(int index) {
  throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

void TStringList::CheckNotSorted() const {
  if (FSorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

// Both notifications are muted while FUpdateCount is above 0; BeginUpdate and EndUpdate call the
// hooks themselves, outside that range.
void TStringList::Changing() {
  if (FUpdateCount == 0 && OnChanging) OnChanging(*this);
}

void TStringList::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(*this);
}

// Only the lines are rolled back here. An operation that also alters settings must restore those
// itself, as Assign and SetCaseSensitive do. Inside a batch a single-step change keeps no backup,
// because Changed calls no hook then.
template <typename F>
void TStringList::Mutate(F&& change, bool mayFailMidway) {
  Changing();  // a refusal here leaves everything untouched
  // Keeping a copy costs nothing until the lines are written (implicit sharing), then one
  // copy of the item array; it is only kept when something can still go wrong.
  const bool keep = mayFailMidway || (FUpdateCount == 0 && OnChange);
  QList<TItem> backup;
  if (keep) backup = FItems;
  try {
    change();
    Changed();
  } catch (...) {
    if (keep) FItems = std::move(backup);
    throw;
  }
}

int TStringList::CompareStrings(const QString& a, const QString& b) const {
  return a.compare(b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString TStringList::Strings(int index) const {
  CheckIndex(index);
  return FItems[index].FString;
}

void TStringList::SetStrings(int index, const QString& s) {
  CheckNotSorted();
  CheckIndex(index);
  Mutate([&] { FItems[index].FString = s; });
}

void* TStringList::Objects(int index) const {
  CheckIndex(index);
  return FItems[index].FObject;
}

// Permitted on a sorted list, since objects play no part in the order.
void TStringList::SetObjects(int index, void* object) {
  CheckIndex(index);
  Mutate([&] { FItems[index].FObject = object; });
}

// Writes to `existing` only when it returns -1. With dupAccept the result is the first equal
// line's index, so a new duplicate goes in front of its equals.
int TStringList::SortedInsertPos(const QString& s, int* existing) const {
  int index = 0;
  if (Find(s, index)) {
    if (FDuplicates == dupIgnore) {
      *existing = index;
      return -1;
    }
    if (FDuplicates == dupError)
      throw EStringListError(QStringLiteral("String list does not allow duplicates"));
  }
  return index;
}

// Raw insert without hooks or backup, for use inside a Mutate step. On a sorted list it can raise
// for a duplicate after earlier items went in, so callers that loop over it pass mayFailMidway as
// true.
int TStringList::AddItem(const QString& s, void* object) {
  int index = Count();
  if (FSorted) {
    int existing = -1;
    index = SortedInsertPos(s, &existing);
    if (index < 0) return existing;
  }
  FItems.insert(index, TItem{s, object});
  return index;
}

int TStringList::Add(const QString& s) { return AddObject(s, nullptr); }

// The position is worked out before Mutate, so an ignored or refused duplicate never reaches the
// hooks.
int TStringList::AddObject(const QString& s, void* object) {
  int index = Count();
  if (FSorted) {
    int existing = -1;
    index = SortedInsertPos(s, &existing);
    if (index < 0) return existing;  // dupIgnore: nothing changes
  }
  Mutate([&] { FItems.insert(index, TItem{s, object}); });
  return index;
}

void TStringList::Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const QString& s, void* object) {
  CheckNotSorted();
  // CheckIndex would not do here: index == Count() is valid and appends.
  if (index < 0 || index > Count()) IndexError(index);
  Mutate([&] { FItems.insert(index, TItem{s, object}); });
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Mutate([&] { FItems.removeAt(index); });
}

void TStringList::Clear() {
  // An already empty list returns without running the hooks.
  if (FItems.isEmpty()) return;
  Mutate([&] { FItems.clear(); });
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  CheckNotSorted();
  Mutate([&] { FItems.move(curIndex, newIndex); });
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  if (index1 == index2) return;
  Mutate([&] { FItems.swapItemsAt(index1, index2); });
}

int TStringList::IndexOf(const QString& s) const {
  if (FSorted) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[i].FString, s) == 0) return i;
  return -1;
}

int TStringList::IndexOfName(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const QString& line = FItems[i].FString;
    // A line without the separator never matches, while "=x" has the empty name and matches a
    // search for "".
    const qsizetype sep = line.indexOf(FNameValueSeparator);
    if (sep >= 0 && CompareStrings(line.left(sep), name) == 0) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const void* object) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].FObject == object) return i;
  return -1;
}

// A match does not stop the search; it goes on to the left, so `lo` ends at the first of several
// equal lines. For "b" in a, b, b, c: mid 1 matches and hi becomes 0, mid 0 is smaller and lo
// becomes 1, giving index 1. Without a match, `lo` is the first line greater than `s`, or Count()
// when there is none.
bool TStringList::Find(const QString& s, int& index) const {
  int lo = 0;
  int hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(FItems[mid].FString, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

QString TStringList::Names(int index) const {
  const QString line = Strings(index);
  const qsizetype sep = line.indexOf(FNameValueSeparator);
  return sep >= 0 ? line.left(sep) : QString();
}

QString TStringList::Values(const QString& name) const {
  const int i = IndexOfName(name);
  return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStringList::SetValues(const QString& name, const QString& value) {
  const int i = IndexOfName(name);
  // An empty value for an unknown name changes nothing and runs no hooks.
  if (value.isEmpty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const QString line = name + FNameValueSeparator + value;
  if (i < 0) Add(line);
  else ReplaceLine(i, line);
}

void TStringList::ReplaceLine(int index, const QString& line) {
  if (FSorted) {
    // The name stays, so the line's place in the order may still change with the value.
    Mutate([&] {
      // The old line is taken out before AddItem searches, so it cannot count as a duplicate of
      // its own replacement. AddItem may still raise because of another line, hence the full
      // backup.
      void* object = FItems[index].FObject;
      FItems.removeAt(index);
      AddItem(line, object);
    }, true);
  } else {
    SetStrings(index, line);
  }
}

QString TStringList::ValueFromIndex(int index) const {
  const QString line = Strings(index);
  const qsizetype sep = line.indexOf(FNameValueSeparator);
  return sep >= 0 ? line.mid(sep + 1) : QString();
}

void TStringList::SetValueFromIndex(int index, const QString& value) {
  CheckIndex(index);
  if (value.isEmpty()) {
    Delete(index);
    return;
  }
  ReplaceLine(index, Names(index) + FNameValueSeparator + value);
}

QString TStringList::Text() const {
  QString out;
  // Only a size for reserve; without a trailing break it is one break too large, which does no
  // harm.
  qsizetype total = 0;
  for (const TItem& item : FItems) total += item.FString.size() + FLineBreak.size();
  out.reserve(total);
  for (int i = 0; i < Count(); ++i) {
    out += FItems[i].FString;
    if (FTrailingLineBreak || i + 1 < Count()) out += FLineBreak;
  }
  return out;
}

// On a sorted list the pieces are placed in order and Duplicates applies to them. Empty text
// leaves no lines.
void TStringList::SetText(const QString& text) {
  Mutate([&] {
    FItems.clear();
    const qsizetype n = text.size();
    qsizetype start = 0;
    if (FLineBreak == QLatin1String("\r\n")) {
      // The usual break: CR LF, LF or CR all end a line.
      qsizetype i = 0;
      while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
          AddItem(text.mid(start, i - start), nullptr);
          // CR LF counts as one break. "a\r\n\nb" gives "a" at i = 1, jumps to 3, gives "" there,
          // and leaves "b" for the end: three lines.
          i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
          start = i;
        } else {
          ++i;
        }
      }
    } else if (!FLineBreak.isEmpty()) {
      for (;;) {
        const qsizetype at = text.indexOf(FLineBreak, start);
        if (at < 0) break;
        AddItem(text.mid(start, at - start), nullptr);
        start = at + FLineBreak.size();
      }
    }
    // Adds the rest after the last break; text that ends with a break has start == n and gets no
    // extra line.
    if (start < n) AddItem(text.mid(start), nullptr);
  }, true);
}

QString TStringList::JoinDelimited(QChar delimiter, QChar quote) const {
  // A single empty line is written as two quote characters, because an empty result would read
  // back as a list with no lines.
  if (Count() == 1 && FItems[0].FString.isEmpty()) return QString(quote) + quote;
  QString out;
  for (int i = 0; i < Count(); ++i) {
    const QString& s = FItems[i].FString;
    bool needsQuotes = false;
    for (QChar c : s) {
      // Quotes are needed where SplitDelimited would otherwise cut or misread the item; blanks
      // matter only when StrictDelimiter is off.
      if (c == u'\0' || c == quote || c == delimiter || (!FStrictDelimiter && c.unicode() <= u' ')) {
        needsQuotes = true;
        break;
      }
    }
    if (i > 0) out += delimiter;
    if (needsQuotes) {
      QString doubled = s;
      // With the usual quote, a"b is written as "a""b", which the doubled-quote branch of
      // SplitDelimited turns back.
      doubled.replace(quote, QString(quote) + quote);
      out += quote + doubled + quote;
    } else {
      out += s;
    }
  }
  return out;
}

// Each round reads one item, then at most one delimiter with the blanks around it. With a comma
// and StrictDelimiter off, "a b,c" gives a, b and c, since a blank alone ends an item; with it on,
// the items are "a b" and "c". Two delimiters in a row give an empty item between them.
void TStringList::SplitDelimited(const QString& text, QChar delimiter, QChar quote) {
  Mutate([&] {
    FItems.clear();
    const qsizetype n = text.size();
    // Without StrictDelimiter every control character and the space separate items.
    auto isBlank = [&](qsizetype i) {
      return !FStrictDelimiter && i < n && text[i].unicode() <= u' ';
    };
    qsizetype p = 0;
    while (isBlank(p)) ++p;
    while (p < n) {
      QString item;
      if (text[p] == quote) {
        // Quoted item: doubled quotes stand for one; a missing closing quote takes the rest.
        ++p;
        while (p < n) {
          if (text[p] == quote) {
            if (p + 1 < n && text[p + 1] == quote) {
              item += quote;
              p += 2;
            } else {
              ++p;
              break;
            }
          } else {
            item += text[p++];
          }
        }
      } else {
        const qsizetype start = p;
        while (p < n && text[p] != delimiter && (FStrictDelimiter || text[p].unicode() > u' ')) ++p;
        item = text.mid(start, p - start);
      }
      AddItem(item, nullptr);
      while (isBlank(p)) ++p;
      if (p < n && text[p] == delimiter) {
        // The loop ends once p reaches n, so the empty item after a final delimiter has to be
        // added here: "a," gives "a" and "".
        if (p + 1 == n) AddItem(QString(), nullptr);  // a trailing delimiter ends with ""
        ++p;
        while (isBlank(p)) ++p;
      }
    }
  }, true);
}

QString TStringList::CommaText() const { return JoinDelimited(u',', u'"'); }
void TStringList::SetCommaText(const QString& text) { SplitDelimited(text, u',', u'"'); }
QString TStringList::DelimitedText() const { return JoinDelimited(FDelimiter, FQuoteChar); }
void TStringList::SetDelimitedText(const QString& text) { SplitDelimited(text, FDelimiter, FQuoteChar); }

void TStringList::SetCaseSensitive(bool v) {
  if (v == FCaseSensitive) return;
  // Set before sorting because CompareStrings reads it. Binary search needs the lines in the order
  // of the new comparison, so a sorted list is sorted again at once.
  FCaseSensitive = v;
  if (!FSorted) return;
  try {
    Mutate([&] {
      SortItems([this](int a, int b) { return CompareStrings(FItems[a].FString, FItems[b].FString); });
    }, true);
  } catch (...) {
    // Mutate has put the lines back in their old order, so the flag must go back too; as v
    // differed from it, !v is the old value.
    FCaseSensitive = !v;
    throw;
  }
}

void TStringList::SetSorted(bool v) {
  if (v == FSorted) return;
  // Must run while FSorted is still false, as Sort returns at once on a sorted list. If it raises,
  // the list stays unsorted. Equal lines already present are kept whatever Duplicates says.
  if (v) Sort();
  FSorted = v;
}

void TStringList::SetCapacity(int capacity) {
  if (capacity < Count())
    throw EStringListError(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
  // reserve alone never shrinks, so spare room is released first and then grown to the requested
  // capacity.
  if (capacity < FItems.capacity()) FItems.squeeze();
  FItems.reserve(capacity);
}

// FItems stays untouched until the last statement, so `compare` can look lines up by their old
// indexes throughout. Runs of 1, 2, 4 and so on are merged in pairs: with n = 5 and width 2, the
// last pass step has lo = 4 and mid = hi = 5, and the lone item is just copied.
void TStringList::SortItems(const std::function<int(int, int)>& compare) {
  // Merge sort of an index permutation: stable, and safe with any comparison (even one that
  // is not a consistent order).
  const QList<TItem> source = FItems;
  const int n = int(source.size());
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  std::vector<int> scratch(static_cast<size_t>(n));
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      const int mid = std::min(lo + width, n);
      const int hi = std::min(lo + 2 * width, n);
      int a = lo, b = mid, k = lo;
      while (a < mid && b < hi) {
        // The right run wins only when strictly smaller; taking it on a tie would lose stability.
        if (compare(order[size_t(b)], order[size_t(a)]) < 0) scratch[size_t(k++)] = order[size_t(b++)];
        else scratch[size_t(k++)] = order[size_t(a++)];
      }
      while (a < mid) scratch[size_t(k++)] = order[size_t(a++)];
      while (b < hi) scratch[size_t(k++)] = order[size_t(b++)];
    }
    order.swap(scratch);
  }
  QList<TItem> sorted;
  sorted.reserve(n);
  for (int i : order) sorted.append(source[i]);
  FItems = std::move(sorted);
}

void TStringList::Sort() {
  if (FSorted || Count() < 2) return;
  Mutate([&] {
    SortItems([this](int a, int b) { return CompareStrings(FItems[a].FString, FItems[b].FString); });
  }, true);
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  if (FSorted || Count() < 2 || !compare) return;
  Mutate([&] { SortItems([&](int a, int b) { return compare(*this, a, b); }); }, true);
}

void TStringList::BeginUpdate() {
  if (FUpdateCount == 0) {
    // Called before the count rises, so a hook that raises leaves no batch open. Nested calls only
    // add to the count and keep the first backup.
    if (OnChanging) OnChanging(*this);
    FUpdateBackup = FItems;
  }
  ++FUpdateCount;
}

void TStringList::EndUpdate() {
  // A call without a matching BeginUpdate is ignored.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  // Moved to a local first, since the count is already 0 and the hook may start a batch of its own
  // that overwrites FUpdateBackup.
  QList<TItem> backup = std::move(FUpdateBackup);
  FUpdateBackup.clear();
  if (!OnChange) return;
  try {
    OnChange(*this);
  } catch (...) {
    FItems = std::move(backup);
    throw;
  }
}

void TStringList::CopySettings(const TStringList& source) {
  FSorted = source.FSorted;
  FCaseSensitive = source.FCaseSensitive;
  FDuplicates = source.FDuplicates;
  FDelimiter = source.FDelimiter;
  FQuoteChar = source.FQuoteChar;
  FNameValueSeparator = source.FNameValueSeparator;
  FStrictDelimiter = source.FStrictDelimiter;
  FTrailingLineBreak = source.FTrailingLineBreak;
  FLineBreak = source.FLineBreak;
}

void TStringList::Assign(const TStringList& source) {
  if (&source == this) return;
  // Holds the source's lines as they were before OnChanging runs, at no more than the cost of
  // sharing.
  const QList<TItem> items = source.FItems;
  // Serves only as a holder for the old settings, which Mutate does not restore.
  TStringList saved;
  saved.CopySettings(*this);
  try {
    Mutate([&] {
      // FSorted and the comparison settings arrive together with the lines, so the source's order
      // is taken over without sorting again.
      CopySettings(source);
      FItems = items;
    });
  } catch (...) {
    CopySettings(saved);
    throw;
  }
}

void TStringList::AddStrings(const TStringList& source) {
  const QList<TItem> items = source.FItems;  // `source` may be this list
  Mutate([&] {
    for (const TItem& item : items) AddItem(item.FString, item.FObject);
  }, true);
}

void TStringList::AddStrings(const QStringList& lines) {
  Mutate([&] {
    for (const QString& line : lines) AddItem(line, nullptr);
  }, true);
}

QStringList TStringList::ToStringList() const {
  QStringList out;
  out.reserve(Count());
  for (const TItem& item : FItems) out.append(item.FString);
  return out;
}

// Compares exactly, even when CaseSensitive is off, and ignores objects and settings.
bool TStringList::Equals(const TStringList& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].FString != other.FItems[i].FString) return false;
  return true;
}

// The file is read before SetText begins, so an error raised in reading leaves the lines alone and
// runs no hooks.
void TStringList::LoadFromFile(const QString& fileName) { SetText(ReadTextFile(fileName)); }

void TStringList::SaveToFile(const QString& fileName, TTextEncoding encoding) {
  WriteTextFile(fileName, Text(), encoding);
}
