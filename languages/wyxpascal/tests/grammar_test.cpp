// The WyxPascal grammar text, its reserved words, the language's quirks as the grammar
// gives them, and the unit directives read from comments.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "grammar_test_support.h"
#include "languages/wyxpascal/grammar_directives.h"
#include "languages/wyxpascal/reserved_words.h"

// Pins the WyxPascal grammar as text, as loaded rules and as behaviour, then checks the directives
// read from comments. The first tests fix the exact wording, the rule numbers and the reserved
// words, and table-driven ones parse small sources for acceptance and error positions. The
// directive tests call the reader on single remarks and then connect it to the parser's remark
// callback, as a real parse would deliver them. Rule numbers are positions in the grammar table,
// so adding or moving a rule affects the constants, the numbers written here and the pinned hash
// together.
TEST(WyxPascalGrammar, TextIsPinned) {
  const QString text = WyxPascalGrammarText();
  // The text ends with CR LF, so 73 pairs mean 73 lines, one for each rule. The line count and the
  // size narrow down a change before the hash, which only tells that something differs.
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), 73);
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
  EXPECT_EQ(text.size(), 3462);
  EXPECT_EQ(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex(),
            QByteArray("473de6c68e6ddb5e773aa09b72af39ed944f1277807550bde0bc09dca977f695"));
  const QStringList lines = WyxPascalGrammarLines();
  // An ASSERT, because the fixed indexes below would be out of range in a shorter list.
  ASSERT_EQ(lines.size(), WyxPascalRule::Count);
  EXPECT_EQ(lines[0], QStringLiteral("<program>: [program {@|_}[({@|#|_})][ ;]] [<libraries>] [<globaldecl>] "
                                     "[( <subroutine>)] <main>"));
  EXPECT_EQ(lines[36], QStringLiteral("<push_output>:"));
  EXPECT_FALSE(text.contains(u'\\'));  // every "\|" of the written table is a plain "|"
}

TEST(WyxPascalGrammar, RulesLoadWithTheirNumbersFlagsAndReferences) {
  WyxParser w;
  const TNoTerminals& rules = w.parser.NoTerminals();
  ASSERT_EQ(rules.Count(), 73);
  EXPECT_EQ(rules[0]->Syntax().left(9), QStringLiteral(" [program"));  // rule 0 starts with a blank
  // The named constants are used as indexes into the rules, so each must equal the position at
  // which the parser finds that name after loading.
  struct Named {
    int number;
    const char* name;
  } named[] = {{WyxPascalRule::Program, "program"}, {WyxPascalRule::Main, "main"},
               {WyxPascalRule::Statement, "statement"}, {WyxPascalRule::Assign, "assign"},
               {WyxPascalRule::Expression, "expression"}, {WyxPascalRule::Id, "id"},
               {WyxPascalRule::Arraydecl, "arraydecl"}};
  for (const Named& n : named) EXPECT_EQ(rules.IndexOf(QLatin1String(n.name)), n.number) << n.name;
  for (int i = 0; i < rules.Count(); ++i) {
    EXPECT_EQ(rules[i]->ReverseScanning(), i == 4 || i == 5 || i == 35) << i;
    // Loading replaces the rule names inside a syntax by numbers, as "<52>" in rule 4 shows.
    // Numbers start at 0, so "<-1>" would be a reference that leads to no rule.
    EXPECT_FALSE(rules[i]->Syntax().contains(QStringLiteral("<-1>"))) << i;
  }
  EXPECT_EQ(rules[4]->Syntax(), QStringLiteral("uses <52>[( , <52>)][ ;]"));
  // 27 and 36 are never referenced; 28 only by 27.
  for (int unused : {27, 28, 36}) {
    const QString ref = QStringLiteral("<%1>").arg(unused);
    for (int i = 0; i < rules.Count(); ++i) {
      // Rule 27 is left out of the search because it does refer to 28. For 27 and 36 this means
      // that a reference from rule 27 itself would go unnoticed.
      if (i != 27) {
        EXPECT_FALSE(rules[i]->Syntax().contains(ref)) << unused << " in " << i;
      }
    }
  }
  EXPECT_EQ(w.parser.StringDelimitter(), QChar(u'\''));
  ASSERT_EQ(w.parser.Comments().Count(), 3);
  // The third comment form ends at the CR of the line break. The CR is therefore part of the
  // remark, which is why the line remarks in the directive tests end in "\r".
  EXPECT_EQ(w.parser.Comments().GetItem(2).CloseString, QStringLiteral("\r"));
}

TEST(WyxPascalGrammar, ReservedWords) {
  const QStringList& words = WyxPascalReservedWords();
  EXPECT_EQ(words.size(), 32);
  EXPECT_EQ(words.first(), QStringLiteral("begin"));
  EXPECT_EQ(words.last(), QStringLiteral("forward"));
  EXPECT_TRUE(IsWyxPascalReservedWord(QStringLiteral("BeGiN")));
  // These words can still name variables and routines, although some of them, such as "uses" and
  // "downto", have a place in the syntax. Reserving one would break units that use it as a name.
  for (const char* plain : {"of", "else", "downto", "uses", "imports", "external", "name", "array", "break", "exit"})
    EXPECT_FALSE(IsWyxPascalReservedWord(QLatin1String(plain))) << plain;
}

TEST(WyxPascalGrammar, WhatTheLanguageAcceptsAndRefuses) {
  struct Case {
    const char* source;
    bool accepted;
  } cases[] = {
      {"x := 10; y := $10; z := $FFFFFFFF; w := 1.5e3", true},
      {"s := 'a''b'#65#$42", true},
      {"BEGIN X := 1 END.", true},  // keywords ignore case, no ";" needed
      {"var begin: Integer;\nbegin end.", false},
      {"Form1.Begin := 1; x := Obj.End", true},  // reserved words name members after a dot
      {"x := begin", false},
      {"if(x > 0) then y := 1", true},
      {"ifx > 0 then y := 1", false},
      {"if x > 0 then y := 1; else y := 2;", true},
      {"begin ; end", false},
      {"begin end", true},
      {"x := 1;; y := 2", true},
      {"procedure P;\nbegin end;\nbegin P() end.", true},
      {"procedure P();\nbegin end;\nbegin end.", false},
      {"begin end.\n  // comment\n/* more */", true},
      {"begin end.\nend.", false},
      {"x := -y; x := -(y); x := not y; x := not(y); x := -5", true},
      {"x := - y", false},
      {"x := -$10", false},
      {"fori := 1 to 3 do x := i", true},
      {"format := 1", true},
      {"x := 1 /* a /* b */ c */", false},
      {"var x: Integer;\nx := 1", false},  // kept quirk: a var section then an identifier
      {"var x: Integer;\nbegin x := 1 end.", true},
      {"for i := 10 downto 1 do x := i", true},
      {"for i := 1 to 9 step -1.5e1 do x := i", true},
      {"case x of 1: y := 1; else y := 2 end", true},
      {"case x of 1: y := 1 end", true},
      {"case x of else end", false},  // else needs a statement
      {"try x := 1 finally x := 2 end", true},
      {"try x := 1 except end", true},
      {"try x := 1 end", false},
      {"with a, b.c do x := 1", true},
      {"repeat x := x + 1 until x > 3", true},
      {"while x do x := x - 1", true},
      {"a := b as TFoo; c := d is TBar", true},
      {"v := [1, [2, 3], 'x']", true},
      {"function F: Integer; forward;\nfunction F: Integer; begin Result := 1 end;\nbegin end.", true},
      {"procedure B; external 'lib.so' name 'b';\nbegin end.", true},
      {"program P; uses A, B; imports C;\nbegin end.", true},
      {"var a: array[0..9] of Integer; b: array[3];\nbegin end.", true},
      {"s := 'unterminated", false},
      {"", true},
  };
  // One parser serves all the cases, so an accepted source that follows a refused one also shows
  // that nothing of the failure is carried over.
  WyxParser w;
  for (const Case& c : cases) EXPECT_EQ(w.Accepts(QString::fromLatin1(c.source)), c.accepted) << c.source;
}

TEST(WyxPascalGrammar, SyntaxErrorPositionIsTheFurthestPointReached) {
  // In the first case row 3, column 8 is the ";" standing where an expression is due. In "if x
  // then\n" the furthest point lies past the only line, which RowColOf reports as the row after
  // the last one, column 1.
  struct Case {
    const char* source;
    int row, col;
  } cases[] = {
      {"begin\n  x := 1;\n  y := ;\nend.", 3, 8},
      {"begin\n  x := (1 + 2;\nend.", 2, 14},
      {"if x then\n", 2, 1},  // the text ends inside the statement
      {"x := 1\ny := 2 3", 2, 8},
  };
  WyxParser w;
  for (const Case& c : cases) {
    const TParsingResults r = w.Parse(QString::fromLatin1(c.source));
    EXPECT_NE(r.Result, srCorrect) << c.source;
    int row = 0, col = 0;
    // MaxInputPos counts from 1 and RowColOf expects an offset from 0, hence the subtraction. The
    // rows come from the parser's own lines, which it joins with CR LF whatever line breaks the
    // source had.
    RowColOf(w.parser.Strings(), r.MaxInputPos - 1, row, col);
    EXPECT_EQ(row, c.row) << c.source;
    EXPECT_EQ(col, c.col) << c.source;
  }
}

TEST(WyxPascalDirectives, ReadingOneRemark) {
  // A CLASS name gets a "T" in front unless it already starts with a capital one: Helper becomes
  // THelper, TCustomer stays, and tiny becomes Ttiny. FORM names are taken as written. Blanks
  // around both parts are dropped, but the one inside "My Form.dfm" is kept. A FORM directive with
  // one part missing sets the error and still returns the other part.
  struct Case {
    const char* remark;
    TWyxDirectiveKind kind;
    const char* className;
    const char* fileName;
    bool error;
  } cases[] = {
      {"//{$FORM TMyForm, MyForm.dfm}\r", TWyxDirectiveKind::Form, "TMyForm", "MyForm.dfm", false},
      {"//{$form  TMyForm ,  My Form.dfm }\r", TWyxDirectiveKind::Form, "TMyForm", "My Form.dfm", false},
      {"(* {$FORM TA, a.dfm} *)", TWyxDirectiveKind::Form, "TA", "a.dfm", false},
      {"//{$FORM TF, f.dfm} // the main form\r", TWyxDirectiveKind::Form, "TF", "f.dfm", false},
      {"/* {$CLASS Helper} */", TWyxDirectiveKind::Class, "THelper", "", false},
      {"//{$FORM TF, f.dfm\r", TWyxDirectiveKind::Form, "TF", "f.dfm", false},  // no closing brace
      {"//{$FORM TMyForm}\r", TWyxDirectiveKind::Form, "TMyForm", "", true},
      {"//{$FORM , x.dfm}\r", TWyxDirectiveKind::Form, "", "x.dfm", true},
      {"//{$CLASS Customer}\r", TWyxDirectiveKind::Class, "TCustomer", "", false},
      {"//{$CLASS TCustomer}\r", TWyxDirectiveKind::Class, "TCustomer", "", false},
      {"//{$class tiny}\r", TWyxDirectiveKind::Class, "Ttiny", "", false},
      {"//{$CLASS }\r", TWyxDirectiveKind::Class, "", "", true},
      {"//{$FORM TF, f.dfm} {$CLASS TC}\r", TWyxDirectiveKind::Class, "TC", "", false},  // class wins
      {"// just a comment\r", TWyxDirectiveKind::None, "", "", false},
      {"/* {$FOR nothing */", TWyxDirectiveKind::None, "", "", false},
  };
  for (const Case& c : cases) {
    const TWyxDirective d = ReadWyxPascalDirective(QString::fromLatin1(c.remark));
    EXPECT_EQ(d.Kind, c.kind) << c.remark;
    EXPECT_EQ(d.ClassName, QLatin1String(c.className)) << c.remark;
    EXPECT_EQ(d.FileName, QLatin1String(c.fileName)) << c.remark;
    // The table only tells whether there is an error. The two messages are compared word for word
    // after the loop.
    EXPECT_EQ(!d.Error.isEmpty(), c.error) << c.remark;
  }
  EXPECT_EQ(ReadWyxPascalDirective(QStringLiteral("//{$FORM TMyForm}\r")).Error,
            QStringLiteral("Invalid FORM directive syntax. Correct syntax is: \"$FORM CLASSNAME, FILENAME\""));
  EXPECT_EQ(ReadWyxPascalDirective(QStringLiteral("//{$CLASS}\r")).Error,
            QStringLiteral("Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\""));
}

TEST(WyxPascalDirectives, RemarksReachTheReaderDuringTheParse) {
  WyxParser w;
  QList<TWyxDirective> seen;
  QStringList remarks;
  // The callback gets positions in the parser's input, and WyxPascalRemarkText turns them into the
  // remark's text while the parse is still running. Remarks that hold no directive are recorded
  // too, but only in the list of texts.
  w.parser.OnExtractRemark = [&](TwsSyntaxParser* p, int from, int to) {
    const QString remark = WyxPascalRemarkText(*p, from, to);
    remarks << remark;
    const TWyxDirective d = ReadWyxPascalDirective(remark);
    if (d.Kind != TWyxDirectiveKind::None) seen << d;
  };
  const QString source = QStringLiteral(
      "//{$FORM TMainForm, MainForm.dfm}\n"
      "begin\n"
      "  x := 1; (* {$CLASS Helper} *)\n"
      "  y := 2 /* plain */\n"
      "end.\n");
  ASSERT_TRUE(w.Accepts(source));
  // An ASSERT, since first() needs a list that is not empty.
  ASSERT_FALSE(seen.isEmpty());
  // The reader may see a remark more than once while the parser backtracks over it.
  EXPECT_EQ(seen.first().Kind, TWyxDirectiveKind::Form);
  EXPECT_EQ(seen.first().ClassName, QStringLiteral("TMainForm"));
  EXPECT_EQ(seen.first().FileName, QStringLiteral("MainForm.dfm"));
  EXPECT_EQ(remarks.first(), QStringLiteral("//{$FORM TMainForm, MainForm.dfm}\r"));  // with its closing CR
  bool sawClass = false;
  // Repeated remarks shift the positions in the list, so the CLASS directive is searched for by
  // kind and not expected at an index.
  for (const TWyxDirective& d : seen)
    if (d.Kind == TWyxDirectiveKind::Class) sawClass = d.ClassName == QStringLiteral("THelper");
  EXPECT_TRUE(sawClass);
  EXPECT_TRUE(remarks.contains(QStringLiteral("/* plain */")));
}

TEST(WyxPascalGrammar, IdentifierTextsAreTheirOwnWithoutComments) {
  // "begin/*x*/" is still the reserved word: the comment read after it is no part of the name.
  WyxParser w;
  EXPECT_FALSE(w.Accepts(QStringLiteral("var begin/*x*/: Integer;\nbegin end.")));
  EXPECT_TRUE(w.Accepts(QStringLiteral("var total/*x*/: Integer;\nbegin end.")));
}
