// Parse speed of the grammar-driven parser on WyxPascal units of 5,000 lines. The goal:
// well under a second per unit (the matcher backtracks without memoising).
#include <benchmark/benchmark.h>

#include <QString>

#include "engine/compiler/parser.h"
#include "languages/wyxpascal/grammar.h"

namespace {

// A unit of about `lines` lines made of routines that use every statement kind.
QString MakeUnit(int lines) {
  const QString routine = QStringLiteral(
      "procedure P%1(var x: Integer; y);\n"
      "var k;\n"
      "begin\n"
      "  for k := 1 to 10 step 2 do\n"
      "    x := x + k * (y - 1);\n"
      "  while x > 0 do begin x := x - 1; end;\n"
      "  repeat x := x + 1 until x >= 3;\n"
      "  case x of\n"
      "    1, 2: ShowMessage('one''s');\n"
      "    3: begin y := $FF; end;\n"
      "  else\n"
      "    y := -5;\n"
      "  end;\n"
      "  try\n"
      "    Obj.Items[1, 2].Name := 'a'#13#10; // a comment\n"
      "  except\n"
      "    ShowMessage(E.Message);\n"
      "  end;\n"
      "  if (a > b) and not c then Foo(a, b, c.d(e)) else Bar;\n"
      "  with Form1, Form2 do Caption := 'x';\n"
      "end;\n");
  QString unit = QStringLiteral("program Big;\nvar i, j: Integer;\n");
  int count = 2;
  for (int n = 0; count < lines - 3; ++n) {
    unit += routine.arg(n);
    count += 21;
  }
  unit += QStringLiteral("begin\n  P1(i, j);\nend.\n");
  return unit;
}

void BM_ParseUnit5000Lines(benchmark::State& state) {
  TwsSyntaxParser parser;
  SetupWyxPascalParser(parser);
  parser.SetStringsText(MakeUnit(5000));
  for (auto _ : state) {
    const TParsingResults r = parser.CheckLanguage();
    if (r.Result != srCorrect) state.SkipWithError("the unit does not parse");
    benchmark::DoNotOptimize(r);
  }
  state.counters["lines"] = double(parser.Strings().size());
  state.counters["effort"] = double(parser.Effort());
}
BENCHMARK(BM_ParseUnit5000Lines)->Unit(benchmark::kMillisecond);

// The same unit with text after its end: the parse runs to the end and reports it.
void BM_ParseUnit5000LinesTrailingText(benchmark::State& state) {
  TwsSyntaxParser parser;
  SetupWyxPascalParser(parser);
  parser.SetStringsText(MakeUnit(5000) + QStringLiteral("end.\n"));
  for (auto _ : state) {
    const TParsingResults r = parser.CheckLanguage();
    if (r.Result == srCorrect) state.SkipWithError("the error was not found");
    benchmark::DoNotOptimize(r);
  }
  state.counters["effort"] = double(parser.Effort());
}
BENCHMARK(BM_ParseUnit5000LinesTrailingText)->Unit(benchmark::kMillisecond);

// Expressions: long operator chains and nested calls.
void BM_ParseExpressions(benchmark::State& state) {
  QString unit;
  for (int i = 0; i < 5000; ++i)
    unit += QStringLiteral("x := (a + b * c - d div 2) or F(G(1, 2), H[3], 'abc') and not (e <= f);\n");
  TwsSyntaxParser parser;
  SetupWyxPascalParser(parser);
  parser.SetStringsText(unit);
  for (auto _ : state) {
    const TParsingResults r = parser.CheckLanguage();
    if (r.Result != srCorrect) state.SkipWithError("the unit does not parse");
    benchmark::DoNotOptimize(r);
  }
  state.counters["effort"] = double(parser.Effort());
}
BENCHMARK(BM_ParseExpressions)->Unit(benchmark::kMillisecond);

}  // namespace
