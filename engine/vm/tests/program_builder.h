// Hand-built instruction lists for tests: a unit with a headless machine and helpers that
// append records with their operands. Record n gets the position row n + 1, column 1.
#pragma once

#include "engine/vm/headless_machine.h"
#include "engine/vm/machine_unit.h"

#include <QString>
#include <functional>

class TwsClasses;

// A unit that may be given a class registry and a rule for variable parameters.
class TestUnit : public TwsMachineUnit {
public:
  TwsClasses* Registry = nullptr;
  std::function<bool(const QString& routine, int index)> ByRefArgs;
  TwsClasses* Classes() const override { return Registry; }
  bool IsByRefArg(const QString& name, int index) const override { return ByRefArgs && ByRefArgs(name, index); }
};

class TestProgram {
public:
  TestProgram() : Machine(Unit.Machines().Add<TwsHeadlessMachine>()) {}
  virtual ~TestProgram() = default;

  TestUnit Unit;
  TwsHeadlessMachine* Machine;

  // Number the next appended record will get.
  int Here() const { return Unit.Code().Count(); }

  TSimplifiedCode& Op(TInstruction op, qint32 vInteger = 0) {
    TSimplifiedCode* r = Unit.Code().Add(op);
    r->vInteger = vInteger;
    r->vDebugInfo = (1 << 20) + Unit.Code().Count();
    Unit.FSolvedAddressing = false;
    return *r;
  }
  TSimplifiedCode& Prepare(qint32 locals, const QString& name = QString()) {
    TSimplifiedCode& r = Op(inPrepare, locals);
    r.vString = name;
    return r;
  }
  TSimplifiedCode& PushInt(qint64 v) {
    TSimplifiedCode& r = Op(inPushInteger);
    r.valueInt64 = v;
    return r;
  }
  TSimplifiedCode& PushDouble(double v) {
    TSimplifiedCode& r = Op(inPushDouble);
    r.vDouble = v;
    return r;
  }
  TSimplifiedCode& PushString(const QString& s) {
    TSimplifiedCode& r = Op(inPushString);
    r.vString = s;
    return r;
  }
  TSimplifiedCode& PushConst(int index) {
    TSimplifiedCode& r = Op(inPushConst);
    r.vByte = quint8(index);
    return r;
  }
  TSimplifiedCode& Jump(TInstruction op, qint32 target) { return Op(op, target); }
  TSimplifiedCode& Call(qint32 target, int argCount, const QString& name = QString()) {
    TSimplifiedCode& r = Op(inCall, target);
    r.vByte = quint8(argCount);
    r.vString = name;
    return r;
  }
  TSimplifiedCode& Try(TInstruction op, qint32 handler, qint32 end) {
    TSimplifiedCode& r = Op(op, handler);
    r.vInteger2 = end;
    return r;
  }
  TSimplifiedCode& Indexed(TInstruction op, qint32 slot, int count) {
    TSimplifiedCode& r = Op(op, slot);
    r.vByte = quint8(count);
    return r;
  }
  TSimplifiedCode& Ret() { return Op(inRet); }

  Variant Run(const QString& label = QString(), const Variant& input = Variant::Null()) {
    return Machine->ExecuteSubroutine(label, input);
  }
};
