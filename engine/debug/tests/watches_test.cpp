// Watch statuses and results outside the happy path, scripter watches, and watches on a unit
// whose language differs from the scripter's own unit class.
#include "engine/debug/tests/debug_session.h"
#include "engine/values/conversions.h"
#include "engine/values/reflected_objects.h"
#include "platform/component/component.h"

#include <QStringList>
#include <ostream>

#include <gtest/gtest.h>

using dbgtest::Session;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {
const QString kLoop = QStringLiteral(
    "var i, s;\r\nbegin\r\n  s := 0;\r\n  for i := 1 to 3 do\r\n    s := s + i;\r\n  Result := s;\r\nend.");
}

TEST(Watches, IdleMachineGivesCompileErrorOrProcessNotAvailable) {
  Session d(kLoop);
  d.Compile();
  EXPECT_EQ(d.Watch(QStringLiteral("1 + 1")).Status, wsCompileError);
  TwsScripterWatch* w = wsScripterWatches(d.Scripter).Add();
  w->SetExpression(QStringLiteral("1 + 1"));
  EXPECT_EQ(w->WatchStatus(), wsNotEvaluated);
  w->Evaluate();
  EXPECT_EQ(w->WatchStatus(), wsProcessNotAvailable);
  w->Enabled = false;
  w->Evaluate();
  EXPECT_EQ(w->WatchStatus(), wsNotEvaluated);
  EXPECT_EQ(VarToInt(d.Run()), 6);
}

TEST(Watches, ResultChangedFollowsTypeAndValue) {
  Session d(kLoop);
  TwsDebugWatch* w = wsDebugWatches(d.Machine()).Add();
  w->SetLastResult(Variant(qint32(5)));
  EXPECT_TRUE(w->ResultChanged());
  w->SetLastResult(Variant(qint32(5)));
  EXPECT_FALSE(w->ResultChanged());
  w->SetLastResult(Variant(5.0));
  EXPECT_TRUE(w->ResultChanged());
  w->Reset();
  EXPECT_EQ(w->LastResult().VType(), varNull);
  EXPECT_EQ(w->WatchStatus(), wsNotEvaluated);
}

// Scripter watches evaluate in the current unit; kept watches recompile only when asked to, and
// every evaluation leaves the paused run exactly where it was.
TEST(Watches, ScripterAndKeptWatchesWhilePaused) {
  Session d(kLoop);
  d.Compile();
  d.BreakAt(5);
  TwsScripterWatch* sw = wsScripterWatches(d.Scripter).Add();
  sw->SetExpression(QStringLiteral("i * i"));
  TwsDebugWatches& kept = wsDebugWatches(d.Machine());
  TwsDebugWatch* kw = kept.Add();
  kw->SetExpression(QStringLiteral("s"));
  kw->AlwaysCompile = false;
  TwsDebugWatch* bad = kept.Add();
  bad->SetExpression(QStringLiteral("s div 0"));
  QStringList seen;
  d.OnPause = [&](Session& s) {
    sw->Evaluate();
    kept.EvaluateAll();
    seen << QStringLiteral("%1/%2/%3/%4")
                .arg(int(sw->WatchStatus()))
                .arg(VarToStr(sw->LastResult()))
                .arg(VarToStr(kw->LastResult()))
                .arg(int(bad->WatchStatus()));
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(seen, (QStringList{"1/1/0/3", "1/4/1/3", "1/9/3/3"}));
  EXPECT_FALSE(bad->LastError().isEmpty());
  // The watches' debug units go with the watches.
  const int units = d.Scripter.Scripts().Count();
  kept.Delete(kw);
  kept.Delete(bad);
  EXPECT_EQ(d.Scripter.Scripts().Count(), units - 2);
}

// The debug unit takes the language of the paused unit, not the scripter's default class.
TEST(Watches, DebugUnitUsesThePausedUnitsLanguage) {
  TwsScripter scripter(nullptr, &dbgtest::NewHeadless);
  TwsScript* unit = scripter.AddScript(QStringLiteral("Main"), kLoop, &TwsWyxPascalScript::Create);
  scripter.SetCurrentScript(unit);
  scripter.Compile();
  unit->Breaks().Add()->SetLine(5);
  QList<int> values;
  struct Hook {
    static void Pause(void* data, TwsCustomScripter* s) {
      TwsDebugWatch* w = wsDebugWatches(*s->CurrentScript()->CurrentMachine()).Add();
      w->SetExpression(QStringLiteral("i + 100"));
      w->CompileAndEvaluate();
      static_cast<QList<int>*>(data)->append(w->WatchStatus() == wsEvaluated ? VarToInt(w->LastResult()) : -1);
      s->SetPaused(false);
    }
  };
  scripter.OnDebugHook = {&Hook::Pause, &values};
  EXPECT_EQ(VarToInt(scripter.Execute()), 6);
  EXPECT_EQ(values, (QList<int>{101, 102, 103}));
}

// A watch may call a routine of the unit it stands in, also the routine it is paused in.
TEST(Watches, CallRoutineOfThePausedUnit) {
  dbgtest::Session d(QStringLiteral(
      "function Twice(x: Integer): Integer;\r\n"  // 1
      "begin\r\n"                                  // 2
      "  Result := x * 2;\r\n"                     // 3
      "end;\r\n"                                   // 4
      "var n: Integer;\r\n"                        // 5
      "begin\r\n"                                  // 6
      "  n := Twice(5);\r\n"                       // 7
      "  Result := n;\r\n"                         // 8
      "end."));
  d.Compile();
  d.BreakAt(3);
  QList<int> seen;
  d.OnPause = [&](dbgtest::Session& s) {
    const auto w = s.Watch(QStringLiteral("Twice(21) + x"));
    seen << (w.Status == wsEvaluated ? VarToInt(w.Value) : -1);
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 10);
  EXPECT_EQ(seen, (QList<int>{47}));
}

// A watch sees the paused unit's default instances and its own "Self" (as a form unit or a
// form's run unit has them): unqualified members and Self name the objects its code names.
TEST(Watches, SeeThePausedUnitsDefaultInstancesAndSelf) {
  dbgtest::Session d(QStringLiteral(
      "var s;\r\n"         // 1
      "begin\r\n"          // 2
      "  s := Name;\r\n"   // 3
      "  Result := s;\r\n"  // 4
      "end."));
  TComponent thing;
  thing.SetName(QStringLiteral("Thing"));
  HostObjectToVar(&thing);  // known to scripts
  d.Scripter.DefineClass(TComponent::StaticClass());
  d.Unit->UsesObject(&thing, QString(), QStringLiteral("TComponent"));
  d.Unit->AddObject(QStringLiteral("Self"), &thing);
  d.Compile();
  d.BreakAt(4);
  QStringList seen;
  d.OnPause = [&](dbgtest::Session& s) {
    for (const char* e : {"Name", "Self.Name"}) {
      const auto w = s.Watch(QString::fromLatin1(e));
      seen << (w.Status == wsEvaluated ? VarToStr(w.Value) : w.Error);
    }
    s.Continue();
  };
  EXPECT_EQ(VarToStr(d.Run()), "Thing");
  EXPECT_EQ(seen, (QStringList{"Thing", "Thing"}));
}

// A unit with more globals than the machine's frame slots: a watch reads the last global, which
// lies above the first 3,000 slots of the stack.
TEST(Watches, ReachGlobalsBeyondTheFirstStackSlots) {
  QString text = QStringLiteral("var ");
  for (int i = 0; i < 5000; ++i) text += QStringLiteral("g%1, ").arg(i);
  text += QStringLiteral("s;\r\nbegin\r\n  g4999 := 41;\r\n  s := g4999 + 1;\r\n  Result := s;\r\nend.");
  Session d(text);
  d.Compile();
  d.BreakAt(5);
  QStringList seen;
  d.OnPause = [&](Session& s) {
    seen << VarToStr(s.Watch(QStringLiteral("g4999")).Value) << VarToStr(s.Watch(QStringLiteral("s")).Value);
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 42);
  EXPECT_EQ(seen, (QStringList{"41", "42"}));
}
