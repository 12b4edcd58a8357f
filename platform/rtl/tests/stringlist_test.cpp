/*
 * Checks a string list as a text container: splitting and joining lines, indexed editing, name and
 * value lookup, delimited text, sorting, change hooks, assignment and files. Make builds a list
 * and Lines turns one back into a QStringList, so most checks compare the whole content. Many
 * tests look at what remains after a failure, because a change that raises must leave the previous
 * lines in place. A list is often reused within a test, so its settings and order carry over to
 * the statements below. The last test sends pseudo-random text through parsing and writing and
 * requires the second pass to agree with the first.
 */
#include "platform/rtl/stringlist.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QStringList Lines(const TStringList& list) { return list.ToStringList(); }

// The list keeps its default settings and is unsorted, so the lines stay in the order given.
TStringList Make(const QStringList& lines) {
  TStringList list;
  list.AddStrings(lines);
  return list;
}

// Requires an EStringListError whose message names exactly this index. An exception of another
// type isn't caught here and fails the calling test. ADD_FAILURE records the problem when nothing
// was thrown.
void ExpectIndexError(const std::function<void()>& f, int index) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(index));
  }
}

}  // namespace

TEST(StringList, TextGetterAndSetter) {
  // A break ends a line instead of separating two, so "a\r\n" is one line and "a\r\n\r\n" is "a"
  // plus an empty one. CR, LF and CR LF each count as a single break, and mixed styles may occur
  // in one text.
  struct Case {
    const char* text;
    QStringList lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\n\r", {"a", ""}},  // LF then CR: two breaks
      {"\n\nx", {"", "", "x"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(QString::fromLatin1(c.text));
    EXPECT_EQ(Lines(list), c.lines) << c.text;
  }
  TStringList list = Make({"a", "", "b"});
  // Every line gets a break, the last one too. That keeps a list holding one empty line ("\r\n")
  // distinct from an empty list (""), which the next two checks rely on.
  EXPECT_EQ(list.Text(), QStringLiteral("a\r\n\r\nb\r\n"));
  EXPECT_EQ(Make({""}).Text(), QStringLiteral("\r\n"));
  EXPECT_EQ(TStringList().Text(), QString());
  list.SetTrailingLineBreak(false);
  EXPECT_EQ(list.Text(), QStringLiteral("a\r\n\r\nb"));
  // A custom break replaces the usual ones, so "\r\n" stays inside the second line. The final "|"
  // ends "z" and adds no empty line.
  list.SetLineBreak(QStringLiteral("|"));
  list.SetText(QStringLiteral("x|y\r\nz|"));
  EXPECT_EQ(Lines(list), (QStringList{"x", "y\r\nz"}));
}

TEST(StringList, EditingAndIndexErrors) {
  TStringList list;
  EXPECT_EQ(list.Add(QStringLiteral("b")), 0);
  EXPECT_EQ(list.Add(QStringLiteral("c")), 1);
  list.Insert(0, QStringLiteral("a"));
  // An index equal to Count appends. With three lines, Insert accepts 3 and refuses 4, as checked
  // further down.
  list.Insert(3, QStringLiteral("d"));
  EXPECT_EQ(Lines(list), (QStringList{"a", "b", "c", "d"}));
  list.SetStrings(1, QStringLiteral("B"));
  list.Delete(2);
  EXPECT_EQ(Lines(list), (QStringList{"a", "B", "d"}));
  // The second index is the line's final place after removal: a, B, d becomes B, d, a. Exchange
  // swaps just the two named lines, giving a, d, B.
  list.Move(0, 2);
  EXPECT_EQ(Lines(list), (QStringList{"B", "d", "a"}));
  list.Exchange(0, 2);
  EXPECT_EQ(Lines(list), (QStringList{"a", "d", "B"}));
  int marker = 0;
  list.SetObjects(1, &marker);
  EXPECT_EQ(list.Objects(1), &marker);
  EXPECT_EQ(list.IndexOfObject(&marker), 1);
  list.Move(1, 0);
  EXPECT_EQ(list.Objects(0), &marker) << "objects travel with their line";

  // Three lines are left, so 0 to 2 are valid. For calls taking two indexes the error names the
  // bad one: 3 for Move(0, 3) and -2 for Exchange(-2, 0).
  ExpectIndexError([&] { list.Strings(3); }, 3);
  ExpectIndexError([&] { list.Strings(-1); }, -1);
  ExpectIndexError([&] { list.SetStrings(3, {}); }, 3);
  ExpectIndexError([&] { list.Objects(5); }, 5);
  ExpectIndexError([&] { list.Delete(3); }, 3);
  ExpectIndexError([&] { list.Insert(4, {}); }, 4);
  ExpectIndexError([&] { list.Move(0, 3); }, 3);
  ExpectIndexError([&] { list.Exchange(-2, 0); }, -2);
  // An unchanged count shows that none of the refused calls added or removed a line.
  EXPECT_EQ(list.Count(), 3);
  // Capacity can't go below the three lines in use. Above that, the check asks for at least 100,
  // as more room may be reserved than requested.
  EXPECT_THROW(list.SetCapacity(2), EStringListError);
  list.SetCapacity(100);
  EXPECT_GE(list.Capacity(), 100);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexOfAndCaseSensitivity) {
  // The literal is split because \x87 followed by "a" would be read as one longer hex escape. The
  // bytes are a capital C with cedilla, and the lookup below uses the small one, so ignoring case
  // covers letters outside ASCII.
  TStringList list = Make({"Alpha", "beta", QString::fromUtf8("\xC3\x87" "ay")});
  EXPECT_EQ(list.IndexOf(QStringLiteral("ALPHA")), 0);
  EXPECT_EQ(list.IndexOf(QString::fromUtf8("\xC3\xA7" "AY")), 2);
  EXPECT_EQ(list.IndexOf(QStringLiteral("gamma")), -1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(QStringLiteral("ALPHA")), -1);
  EXPECT_EQ(list.IndexOf(QStringLiteral("Alpha")), 0);
}

TEST(StringList, NamesAndValues) {
  TStringList list = Make({"Name=Ada", "plain", "Empty=", "Eq=a=b"});
  // A line splits at its first separator, so "Eq=a=b" has the value "a=b". A line without a
  // separator has neither name nor value and can't be found through IndexOfName.
  EXPECT_EQ(list.Names(0), QStringLiteral("Name"));
  EXPECT_EQ(list.Names(1), QString());
  EXPECT_EQ(list.ValueFromIndex(1), QString());
  EXPECT_EQ(list.ValueFromIndex(3), QStringLiteral("a=b"));
  EXPECT_EQ(list.Values(QStringLiteral("name")), QStringLiteral("Ada"));
  // Values returns an empty string both for an empty value and for a missing name. IndexOfName is
  // the call that separates the two cases.
  EXPECT_EQ(list.Values(QStringLiteral("Empty")), QString());
  EXPECT_EQ(list.Values(QStringLiteral("missing")), QString());
  EXPECT_EQ(list.IndexOfName(QStringLiteral("EQ")), 3);
  EXPECT_EQ(list.IndexOfName(QStringLiteral("plain")), -1);

  // SetValues replaces a known name in place and appends an unknown one. An empty value for an
  // absent name does nothing. "Empty=" survives because removal happens on assignment, not for
  // lines that already have an empty value.
  list.SetValues(QStringLiteral("Name"), QStringLiteral("Grace"));
  list.SetValues(QStringLiteral("New"), QStringLiteral("1"));
  list.SetValues(QStringLiteral("Eq"), QString());  // empty value removes the line
  list.SetValues(QStringLiteral("absent"), QString());
  EXPECT_EQ(Lines(list), (QStringList{"Name=Grace", "plain", "Empty=", "New=1"}));
  // Removing "Eq=a=b" moved "New" to index 3. The name is kept and just the part after the
  // separator changes.
  list.SetValueFromIndex(3, QStringLiteral("2"));
  EXPECT_EQ(list.Strings(3), QStringLiteral("New=2"));

  list.SetNameValueSeparator(u':');
  // With ':' as separator, "x=y" counts as a line without a name, so looking up "x" finds nothing.
  list.SetText(QStringLiteral("k:v\r\nx=y"));
  EXPECT_EQ(list.Values(QStringLiteral("k")), QStringLiteral("v"));
  EXPECT_EQ(list.Values(QStringLiteral("x")), QString());
}

TEST(StringList, CommaTextAndDelimitedText) {
  // Blanks, tabs, commas and quotes force an item into quotes, and inner quotes are doubled. An
  // empty item between commas stays bare, but a list of one empty line is written as \"\" so that
  // it doesn't read back as an empty list.
  struct Case {
    QStringList lines;
    const char* comma;
  } out[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"x,y"}, "\"x,y\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"a", "", "b"}, "a,,b"},
      {{"tab\there"}, "\"tab\there\""},
  };
  for (const Case& c : out) {
    TStringList list = Make(c.lines);
    EXPECT_EQ(list.CommaText(), QString::fromLatin1(c.comma)) << c.comma;
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(Lines(back), c.lines) << c.comma;
  }
  // Blanks around a comma are dropped. A comma at the start or end implies an empty item, an
  // unclosed quote runs to the end of the text, and a closing quote ends its item even without a
  // delimiter, so c becomes an item of its own.
  struct In {
    const char* text;
    QStringList lines;
  } in[] = {
      {"a b, c", {"a", "b", "c"}},  // blanks separate when not strict
      {"  a  ,  b  ", {"a", "b"}},
      {"a,", {"a", ""}},
      {",a", {"", "a"}},
      {"\"unterminated, x", {"unterminated, x"}},
      {"\"a\"\"b\"c", {"a\"b", "c"}},
      {"\"\"", {""}},
  };
  for (const In& c : in) {
    TStringList list;
    list.SetCommaText(QString::fromLatin1(c.text));
    EXPECT_EQ(Lines(list), c.lines) << c.text;
  }

  TStringList list;
  list.SetDelimiter(u';');
  list.SetQuoteChar(u'\'');
  list.SetStrictDelimiter(true);
  // Strict mode separates at ';' alone, so the blanks around "a b" are kept. The quote character
  // protects the ';' inside the second item.
  list.SetDelimitedText(QStringLiteral(" a b ;'c;d';e"));
  EXPECT_EQ(Lines(list), (QStringList{" a b ", "c;d", "e"}));
  EXPECT_EQ(list.DelimitedText(), QStringLiteral(" a b ;'c;d';e"));
  // CommaText swaps in its own delimiter and quote but still follows the strict setting. The
  // blanks therefore stay unquoted, and "c;d" needs no quotes because ';' is ordinary text here.
  EXPECT_EQ(list.CommaText(), QStringLiteral(" a b ,c;d,e")) << "CommaText uses , and \"";
  // Outside strict mode blanks separate items, so " a b " now needs quotes to read back as one
  // line.
  list.SetStrictDelimiter(false);
  EXPECT_EQ(list.DelimitedText(), QStringLiteral("' a b ';'c;d';e"));
}

TEST(StringList, SortedListsAndDuplicates) {
  TStringList list;
  list.SetSorted(true);
  // On a sorted list Add picks the place itself. Case is ignored by default, which puts "Apple"
  // before "banana".
  for (const char* s : {"pear", "Apple", "fig", "banana"}) list.Add(QLatin1String(s));
  EXPECT_EQ(Lines(list), (QStringList{"Apple", "banana", "fig", "pear"}));
  int index = -1;
  EXPECT_TRUE(list.Find(QStringLiteral("FIG"), index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.Find(QStringLiteral("cherry"), index));
  // After a miss, index is the place where the text would go: "cherry" belongs after "banana" at
  // 1, so it is 2.
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.IndexOf(QStringLiteral("PEAR")), 3);

  EXPECT_EQ(list.Add(QStringLiteral("apple")), 0) << "dupIgnore returns the existing line";
  EXPECT_EQ(list.Count(), 4);
  list.SetDuplicates(dupError);
  try {
    list.Add(QStringLiteral("fig"));
    FAIL() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("String list does not allow duplicates"));
  }
  list.SetDuplicates(dupAccept);
  list.Add(QStringLiteral("fig"));
  EXPECT_EQ(list.Count(), 5);
  // Two "fig" lines now stand at 2 and 3, so a search that stops at whichever match it meets could
  // return 3.
  EXPECT_TRUE(list.Find(QStringLiteral("fig"), index));
  EXPECT_EQ(index, 2) << "Find gives the first match";

  // In a sorted list the text decides the place, so calls that choose a position or overwrite a
  // line are refused.
  EXPECT_THROW(list.Insert(0, QStringLiteral("z")), EStringListError);
  EXPECT_THROW(list.SetStrings(0, QStringLiteral("z")), EStringListError);
  EXPECT_THROW(list.Move(0, 1), EStringListError);

  // A refused duplicate inside a text assignment leaves the old lines.
  list.SetDuplicates(dupError);
  // "X" equals "x" while case is ignored, so the third line is refused after two were taken. The
  // five restored lines include "fig" twice, a pair that dupError would reject if they were added
  // again one by one.
  EXPECT_THROW(list.SetText(QStringLiteral("x\r\ny\r\nX")), EStringListError);
  EXPECT_EQ(list.Count(), 5);

  // Case sensitivity re-sorts a sorted list.
  TStringList cs;
  cs.AddStrings(QStringList{"b", "B", "a", "A"});
  cs.SetSorted(true);
  EXPECT_EQ(Lines(cs), (QStringList{"a", "A", "b", "B"})) << "stable: equal lines keep order";
  cs.SetCaseSensitive(true);
  // Capital letters have lower code units than small ones, so both capitals come first once case
  // counts.
  EXPECT_EQ(Lines(cs), (QStringList{"A", "B", "a", "b"}));
}

TEST(StringList, SortAndCustomSort) {
  TStringList list = Make({"10", "9", "100", "9"});
  list.Sort();
  // Lines compare as text: "10" is a prefix of "100", and both sort before "9" because '1' is
  // below '9'.
  EXPECT_EQ(Lines(list), (QStringList{"10", "100", "9", "9"}));
  // The callback gets line indexes, not texts, so the list has to stay readable by index while the
  // sort runs. A negative result puts the first line before the second.
  list.CustomSort([](TStringList& l, int a, int b) {
    return l.Strings(a).toInt() - l.Strings(b).toInt();
  });
  EXPECT_EQ(Lines(list), (QStringList{"9", "9", "10", "100"}));
  // A comparison that is no order at all still gives a permutation of the lines.
  int calls = 0;
  // The results cycle through 0, 1 and -1 regardless of the lines. Passing such a comparison to
  // std::sort would be undefined behaviour, so the sort must tolerate contradictory answers
  // without losing or doubling a line.
  list.CustomSort([&](TStringList&, int, int) { return (++calls % 3) - 1; });
  QStringList sorted = Lines(list);
  sorted.sort();
  EXPECT_EQ(sorted, (QStringList{"10", "100", "9", "9"}));
  // A comparison that raises leaves the order as it was.
  const QStringList before = Lines(list);
  // Index 99 doesn't exist, so Strings raises inside the comparison and the error passes through
  // CustomSort.
  EXPECT_THROW(list.CustomSort([](TStringList& l, int, int) -> int { return l.Strings(99).size(); }),
               EStringListError);
  EXPECT_EQ(Lines(list), before);
}

TEST(StringList, ChangeHooksAndRefusedChanges) {
  TStringList list = Make({"a", "b"});
  QStringList log;
  list.OnChanging = [&](TStringList& l) { log << QStringLiteral("changing %1").arg(l.Count()); };
  list.OnChange = [&](TStringList& l) { log << QStringLiteral("change %1").arg(l.Count()); };
  list.Add(QStringLiteral("c"));
  // OnChanging runs before the change and sees two lines, and OnChange runs after it and sees
  // three.
  EXPECT_EQ(log, (QStringList{"changing 2", "change 3"}));
  log.clear();
  // Only the outermost pair fires the hooks: OnChanging at the first BeginUpdate and OnChange at
  // the matching EndUpdate. The inner pair logs nothing. One line added and one deleted leaves the
  // count at 3.
  list.BeginUpdate();
  list.Add(QStringLiteral("d"));
  list.Delete(0);
  list.BeginUpdate();
  list.EndUpdate();
  EXPECT_EQ(log, QStringList{"changing 3"});
  list.EndUpdate();
  EXPECT_EQ(log, (QStringList{"changing 3", "change 3"}));
  log.clear();
  list.SetText(QStringLiteral("x\ny"));
  EXPECT_EQ(log, (QStringList{"changing 3", "change 2"})) << "one pair for a whole assignment";

  // A hook that refuses: every kind of change leaves the old lines.
  list.OnChanging = nullptr;
  // OnChange runs when the new lines are already in place, so the list must undo the change once
  // this throws.
  list.OnChange = [](TStringList& l) {
    if (l.Text().contains(QStringLiteral("bad"))) throw EAbort(QStringLiteral("refused"));
  };
  const QStringList before = Lines(list);
  const std::function<void()> changes[] = {
      [&] { list.Add(QStringLiteral("bad")); },
      [&] { list.Insert(1, QStringLiteral("bad")); },
      [&] { list.SetStrings(0, QStringLiteral("bad")); },
      [&] { list.SetText(QStringLiteral("1\nbad\n2")); },
      [&] { list.SetCommaText(QStringLiteral("bad,ok")); },
      [&] { list.AddStrings(QStringList{"ok", "bad"}); },
      [&] { list.Assign(Make({"bad"})); },
      [&] { list.SetValues(QStringLiteral("bad"), QStringLiteral("1")); },
      [&] {
        // The refusal comes out of EndUpdate, and the undo reaches back to BeginUpdate, bringing
        // back the lines that Clear removed. The update count must return to 0 as well, or later
        // changes would wait for an EndUpdate that never comes.
        list.BeginUpdate();
        list.Clear();
        list.Add(QStringLiteral("bad"));
        list.EndUpdate();
      },
  };
  for (const auto& change : changes) {
    EXPECT_THROW(change(), EAbort);
    EXPECT_EQ(Lines(list), before);
    EXPECT_EQ(list.UpdateCount(), 0);
  }
  // A refusal in OnChanging changes nothing either.
  list.OnChange = nullptr;
  list.OnChanging = [](TStringList&) { throw EAbort(QStringLiteral("locked")); };
  EXPECT_THROW(list.Clear(), EAbort);
  // BeginUpdate fires OnChanging itself, so a throw there must not leave the update count raised.
  EXPECT_THROW(list.BeginUpdate(), EAbort);
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(Lines(list), before);
  // A hook may itself restore the old lines and then raise.
  list.OnChanging = nullptr;
  list.OnChange = [&](TStringList& l) {
    // The list holds x and y, so adding "z" makes three. The hook deletes index 2 on its own and
    // then raises. The list's undo must still end at x and y, not take away another line.
    if (l.Count() > 2) {
      auto hook = std::move(l.OnChange);
      l.Delete(l.Count() - 1);
      l.OnChange = std::move(hook);
      throw EAbort(QStringLiteral("too long"));
    }
  };
  EXPECT_THROW(list.Add(QStringLiteral("z")), EAbort);
  EXPECT_EQ(Lines(list), before);
}

TEST(StringList, AssignCopiesLinesObjectsAndSettings) {
  TStringList source = Make({"b", "a"});
  int marker = 0;
  source.SetObjects(0, &marker);
  source.SetDelimiter(u';');
  source.SetCaseSensitive(true);
  TStringList target = Make({"old"});
  // Assign replaces "old" and takes over the settings too. Objects are copied as pointers, so both
  // lists refer to the same marker.
  target.Assign(source);
  EXPECT_EQ(Lines(target), (QStringList{"b", "a"}));
  EXPECT_EQ(target.Objects(0), &marker);
  EXPECT_EQ(target.Delimiter(), u';');
  EXPECT_TRUE(target.CaseSensitive());
  EXPECT_TRUE(target.Equals(source));
  // The source grows while it is being read. The number of lines to copy has to be settled first,
  // or the loop would keep meeting the lines it has just added.
  target.AddStrings(target);  // adding a list to itself
  EXPECT_EQ(Lines(target), (QStringList{"b", "a", "b", "a"}));
  TStringList copy(target);
  EXPECT_TRUE(copy.Equals(target));
}

TEST(StringList, FilesRoundTrip) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lines.txt"));
  TStringList list = Make({QString::fromUtf8("\xC3\xA7" "a"), "b"});
  list.SaveToFile(path, TTextEncoding::Utf8Bom);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file starts with the UTF-8 byte order mark, followed by lines ending in CR LF. Loading
  // must strip the mark, or the first line would differ and Equals would fail.
  EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF\xC3\xA7" "a\r\nb\r\n"));
  TStringList back;
  back.LoadFromFile(path);
  EXPECT_TRUE(back.Equals(list));
  EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("none.txt"))), EFOpenError);
  EXPECT_TRUE(back.Equals(list)) << "a failed load keeps the lines";
}

TEST(StringList, GarbageTextNeverCrashesAndRoundTrips) {
  // A fixed seed makes a failing round repeatable. Unsigned arithmetic wraps at 32 bits, which is
  // what keeps the generator well defined.
  quint32 seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  const char16_t alphabet[] = {u'a', u' ', u',', u'"', u'\r', u'\n', u'=', u';', u'\t', 0, 0x011F};
  for (int round = 0; round < 300; ++round) {
    QString text;
    const int n = int(next() % 30);
    // The shift takes the higher bits because the lowest bits of this kind of generator repeat
    // after very few steps. The alphabet mixes separators, quotes, line breaks and a null
    // character with plain letters.
    for (int i = 0; i < n; ++i) text.append(QChar(alphabet[(next() >> 16) % 11]));
    TStringList list;
    list.SetStrictDelimiter(round % 2 == 1);
    list.SetCommaText(text);
    // Whatever was read, writing and reading it again gives the same lines.
    TStringList again;
    // Both lists need the same strictness. Text written in strict mode leaves blanks unquoted, and
    // a list that isn't strict would split there.
    again.SetStrictDelimiter(list.StrictDelimiter());
    again.SetCommaText(list.CommaText());
    EXPECT_EQ(Lines(again), Lines(list)) << text.toStdString();
    list.SetText(text);
    again.SetText(list.Text());
    EXPECT_EQ(Lines(again), Lines(list));
    // Run for its side effect alone: a line without a separator must not raise.
    for (int i = 0; i < list.Count(); ++i) list.ValueFromIndex(i);
  }
}
