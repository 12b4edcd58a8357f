/*
 * Makes string lists usable as reflected objects and describes their members under the names
 * scripts use. Each object is both a TPersistent and a TStringList, so the code here mostly moves
 * between those two halves: Assign and QvAsStringList find the list behind an object, and the
 * described members forward to the list's own methods. The description is split over the class
 * chain, with text, items and lookup on the base, sorting and duplicates below it, and a separate
 * constructor for the list that reports its own end.
 */
#include "components/legacy/string_list_object.h"

#include "platform/typeinfo/builder.h"
#include "scriptapi/hooks/runtime_hooks.h"

void TStringsObject::Assign(const TPersistent* source) {
  // The cast also yields null for a null source, so that case takes the TPersistent path below as
  // well.
  if (const auto* s = dynamic_cast<const TStringsObject*>(source)) {
    // The qualifier is required: this class's own Assign hides the list's, and it takes a pointer,
    // so an unqualified call would not compile.
    TStringList::Assign(*s);
    return;
  }
  TPersistent::Assign(source);
}

// While this body runs the object still has its full dynamic type, so a hook handler can examine
// it. The pointer is good only during the call; afterwards it serves at most as an identity to
// compare.
TQvStringList::~TQvStringList() {
  // Runs first, while the list is whole.
  GComponentFreedHook.Invoke(static_cast<TObject*>(this));
}

// The list is the second base class, so the returned pointer normally holds a different address
// from the object's. Convert with this function or a C++ cast, never by reinterpreting the
// pointer. A null object gives null.
TStringList* QvAsStringList(TObject* object) { return dynamic_cast<TStringsObject*>(object); }

const TClassInfo* TStringsObject::StaticClass() {
  static TClassInfo info(QStringLiteral("TStrings"), [] { return TPersistent::StaticClass(); },
                         &TStringsObject::QvDescribe);
  return &info;
}

const TClassInfo* TStringListObject::StaticClass() {
  static TClassInfo info(QStringLiteral("TStringList"), [] { return TStringsObject::StaticClass(); },
                         &TStringListObject::QvDescribe);
  return &info;
}

void TStringListObject::QvDescribe(TClassInfo& qvInfo) {
  using T = TStringListObject;
  TClassBuilder<T> b(qvInfo);
  // Duplicates travels as a number. Writing 1 selects dupAccept, 2 selects dupError, and any other
  // value, such as 0 or 7, selects dupIgnore. Reading returns the enumerator's own value, so a
  // script reads back what it wrote only while the enumerators are numbered in that same way.
  b.Begin()
      .Property("Sorted", [](const T& s) { return s.Sorted(); }, [](T& s, bool v) { s.SetSorted(v); })
      .Property("CaseSensitive", [](const T& s) { return s.CaseSensitive(); },
                [](T& s, bool v) { s.SetCaseSensitive(v); })
      .Property("Duplicates", [](const T& s) { return qint32(s.Duplicates()); },
                [](T& s, qint32 v) { s.SetDuplicates(v == 1 ? dupAccept : v == 2 ? dupError : dupIgnore); })
      .Property("Capacity", [](const T& s) { return qint32(s.Capacity()); },
                [](T& s, qint32 v) { s.SetCapacity(v); })
      .Method("Sort", [](T& s) { s.Sort(); })
      .Constructor("Create", [] { return new TStringListObject; });
}

void TStringsObject::QvDescribe(TClassInfo& qvInfo) {
  using T = TStringsObject;
  TClassBuilder<T> b(qvInfo);
  // The order of the chain matters: Params and DefaultProperty apply to the member just before
  // them, so a new entry must not come between a member and its Params. Count and Names pass
  // nullptr where other properties pass a setter, which leaves them without a way to be written.
  // Positions and counts are narrowed to qint32, the integer type used throughout this
  // description.
  b.Begin()
      .Property("Count", [](const T& s) { return qint32(s.Count()); }, nullptr)
      .IndexedProperty("Strings", [](T& s, qint32 i) { return s.Strings(i); },
                       [](T& s, qint32 i, const QString& v) { s.SetStrings(i, v); })
      .Params({"Index"})
      .DefaultProperty()
      .IndexedProperty("Objects", [](T& s, qint32 i) { return s.ObjectAt(i); },
                       [](T& s, qint32 i, TObject* o) { s.SetObjectAt(i, o); })
      .Params({"Index"})
      .IndexedProperty("Names", [](T& s, qint32 i) { return s.Names(i); }, nullptr)
      .Params({"Index"})
      .IndexedProperty("Values", [](T& s, const QString& n) { return s.Values(n); },
                       [](T& s, const QString& n, const QString& v) { s.SetValues(n, v); })
      .Params({"Name"})
      .IndexedProperty("ValueFromIndex", [](T& s, qint32 i) { return s.ValueFromIndex(i); },
                       [](T& s, qint32 i, const QString& v) { s.SetValueFromIndex(i, v); })
      .Params({"Index"})
      .Property("Text", [](const T& s) { return s.Text(); }, [](T& s, const QString& v) { s.SetText(v); })
      .Property("CommaText", [](const T& s) { return s.CommaText(); },
                [](T& s, const QString& v) { s.SetCommaText(v); })
      .Property("DelimitedText", [](const T& s) { return s.DelimitedText(); },
                [](T& s, const QString& v) { s.SetDelimitedText(v); })
      .Property("Delimiter", [](const T& s) { return s.Delimiter(); }, [](T& s, QChar c) { s.SetDelimiter(c); })
      .Property("QuoteChar", [](const T& s) { return s.QuoteChar(); }, [](T& s, QChar c) { s.SetQuoteChar(c); })
      .Property("NameValueSeparator", [](const T& s) { return s.NameValueSeparator(); },
                [](T& s, QChar c) { s.SetNameValueSeparator(c); })
      .Property("StrictDelimiter", [](const T& s) { return s.StrictDelimiter(); },
                [](T& s, bool v) { s.SetStrictDelimiter(v); })
      .Property("LineBreak", [](const T& s) { return s.LineBreak(); },
                [](T& s, const QString& v) { s.SetLineBreak(v); })
      .Method("Add", [](T& s, const QString& v) { return qint32(s.Add(v)); })
      .Params({"S"})
      .Method("AddObject", [](T& s, const QString& v, TObject* o) { return qint32(s.AddWithObject(v, o)); })
      .Params({"S", "AObject"})
      .Method("Insert", [](T& s, qint32 i, const QString& v) { s.Insert(i, v); })
      .Params({"Index", "S"})
      .Method("InsertObject", [](T& s, qint32 i, const QString& v, TObject* o) { s.InsertWithObject(i, v, o); })
      .Params({"Index", "S", "AObject"})
      .Method("Delete", [](T& s, qint32 i) { s.Delete(i); })
      .Params({"Index"})
      .Method("Clear", [](T& s) { s.Clear(); })
      .Method("Move", [](T& s, qint32 a, qint32 b2) { s.Move(a, b2); })
      .Params({"CurIndex", "NewIndex"})
      .Method("Exchange", [](T& s, qint32 a, qint32 b2) { s.Exchange(a, b2); })
      .Params({"Index1", "Index2"})
      .Method("IndexOf", [](T& s, const QString& v) { return qint32(s.IndexOf(v)); })
      .Params({"S"})
      .Method("IndexOfName", [](T& s, const QString& v) { return qint32(s.IndexOfName(v)); })
      .Params({"Name"})
      .Method("IndexOfObject", [](T& s, TObject* o) { return qint32(s.IndexOfObject(o)); })
      .Params({"AObject"})
      .Method("BeginUpdate", [](T& s) { s.BeginUpdate(); })
      .Method("EndUpdate", [](T& s) { s.EndUpdate(); })
      .Method("AddStrings", [](T& s, TStringsObject* other) {
        // The cast selects the list half of the other object, and a null list adds nothing.
        if (other) s.AddStrings(static_cast<const TStringList&>(*other));
      })
      .Params({"Strings"})
      .Method("LoadFromFile", [](T& s, const QString& f) { s.LoadFromFile(f); })
      .Params({"FileName"})
      .Method("SaveToFile", [](T& s, const QString& f) { s.SaveToFile(f); })
      .Params({"FileName"})
      .Constructor("Create", [] { return new TStringsObject; });
}

// This class needs its own Create. The entry of the parent class builds a plain TStringListObject,
// whose destruction does not invoke the freed hook.
QV_CLASS(TQvStringList, TStringListObject)
  .Constructor("Create", [] { return new TQvStringList; })
QV_END_CLASS
