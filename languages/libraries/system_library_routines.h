// How the system library's groups describe their routines and how the handlers read their
// arguments and give their results.
//
// A handler receives the library object and the running machine; it reads its arguments by
// position through the machine's typed accessors, writes variable parameters back with
// SetInputArg and returns at most one value. Routines that are registered with a result kind
// but compute nothing (Delete, Insert, DecodeDate, Inc, ShowMessage, ...) return Null, so an
// assignment of their "result" never picks up a value left over from an earlier call.
#pragma once

#include "engine/values/type_kinds.h"
#include "engine/vm/machine.h"
#include "engine/vm/machine_proc.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <span>

class TwsClass;
class TwsCustomScripter;
class TwsSystemLibrary;

namespace wssys {

// One row of the registration table: script name, argument count, result kind, number of
// optional trailing arguments, hint ("" for none), handler and the by-reference positions
// as a bit mask (bit i: argument i).
struct Routine {
  const char* Name;
  qint32 ArgCount;
  TwsTypeKind Kind;
  qint32 DefArgCount;
  const char* Hint;
  TMachineProc::Code Handler;
  quint8 ByRefMask = 0;
};

inline void ReturnNothing(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant::Null()); }
inline TwsSystemLibrary* Library(void* data) { return static_cast<TwsSystemLibrary*>(data); }

#define QV_SYS_HANDLER(Name) void Name(void* data, TwsVirtualMachine* m)

// ---- strings (system_library_strings.cpp) ----
QV_SYS_HANDLER(UpperCase);
QV_SYS_HANDLER(LowerCase);
QV_SYS_HANDLER(CompareStr);
QV_SYS_HANDLER(CompareText);
QV_SYS_HANDLER(AnsiUpperCase);
QV_SYS_HANDLER(AnsiLowerCase);
QV_SYS_HANDLER(AnsiCompareStr);
QV_SYS_HANDLER(AnsiCompareText);
QV_SYS_HANDLER(Trim);
QV_SYS_HANDLER(TrimLeft);
QV_SYS_HANDLER(TrimRight);
QV_SYS_HANDLER(IsValidIdent);
QV_SYS_HANDLER(Copy);
QV_SYS_HANDLER(Delete);
QV_SYS_HANDLER(Insert);
QV_SYS_HANDLER(Pos);
QV_SYS_HANDLER(Chr);

// ---- conversions and formatting (system_library_conversions.cpp) ----
QV_SYS_HANDLER(IntToStr);
QV_SYS_HANDLER(IntToHex);
QV_SYS_HANDLER(StrToInt);
QV_SYS_HANDLER(StrToIntDef);
QV_SYS_HANDLER(FloatToStr);
QV_SYS_HANDLER(Format);
QV_SYS_HANDLER(FormatFloat);
QV_SYS_HANDLER(StrToFloat);

// ---- dates and times (system_library_dates.cpp) ----
QV_SYS_HANDLER(EncodeDate);
QV_SYS_HANDLER(EncodeTime);
QV_SYS_HANDLER(DecodeDate);
QV_SYS_HANDLER(DecodeTime);
QV_SYS_HANDLER(DayOfWeek);
QV_SYS_HANDLER(Date);
QV_SYS_HANDLER(Time);
QV_SYS_HANDLER(Now);
QV_SYS_HANDLER(IncMonth);
QV_SYS_HANDLER(IsLeapYear);
QV_SYS_HANDLER(DateToStr);
QV_SYS_HANDLER(TimeToStr);
QV_SYS_HANDLER(DateTimeToStr);
QV_SYS_HANDLER(StrToDate);
QV_SYS_HANDLER(StrToTime);
QV_SYS_HANDLER(StrToDateTime);
QV_SYS_HANDLER(FormatDateTime);

// ---- arithmetic (system_library_arithmetic.cpp) ----
QV_SYS_HANDLER(Round);
QV_SYS_HANDLER(Trunc);
QV_SYS_HANDLER(Int);
QV_SYS_HANDLER(Frac);
QV_SYS_HANDLER(Abs);
QV_SYS_HANDLER(Sqr);
QV_SYS_HANDLER(Sqrt);
QV_SYS_HANDLER(Sin);
QV_SYS_HANDLER(Cos);
QV_SYS_HANDLER(ArcTan);
QV_SYS_HANDLER(Exp);
QV_SYS_HANDLER(Ln);
QV_SYS_HANDLER(Odd);
QV_SYS_HANDLER(Random);

// ---- variants and variant arrays (system_library_variants.cpp) ----
QV_SYS_HANDLER(VarIsNull);
QV_SYS_HANDLER(VarToStr);
QV_SYS_HANDLER(Length);
QV_SYS_HANDLER(High);
QV_SYS_HANDLER(Low);
QV_SYS_HANDLER(VarArrayHighBound);
QV_SYS_HANDLER(VarArrayLowBound);
QV_SYS_HANDLER(VarArrayCreate);
QV_SYS_HANDLER(SetOf);
QV_SYS_HANDLER(Ord);
QV_SYS_HANDLER(Inc);
QV_SYS_HANDLER(Dec);
QV_SYS_HANDLER(Assigned);

// ---- text files and the current directory (system_library_files.cpp) ----
QV_SYS_HANDLER(AssignFile);
QV_SYS_HANDLER(Reset);
QV_SYS_HANDLER(Rewrite);
QV_SYS_HANDLER(Append);
QV_SYS_HANDLER(CloseFile);
QV_SYS_HANDLER(Write);
QV_SYS_HANDLER(WriteLn);
QV_SYS_HANDLER(ReadLn);
QV_SYS_HANDLER(Eof);
QV_SYS_HANDLER(FilePos);
QV_SYS_HANDLER(FileSize);
QV_SYS_HANDLER(Chdir);

// ---- dialogs, OLE objects and engine services (system_library_services.cpp) ----
QV_SYS_HANDLER(ShowMessage);
QV_SYS_HANDLER(InputQuery);
QV_SYS_HANDLER(Beep);
QV_SYS_HANDLER(CreateOleObject);
QV_SYS_HANDLER(GetActiveOleObject);
QV_SYS_HANDLER(Raise);
QV_SYS_HANDLER(Interpret);
QV_SYS_HANDLER(Machine);
QV_SYS_HANDLER(Scripter);
QV_SYS_HANDLER(GetLastExceptionMessage);
QV_SYS_HANDLER(GetLastExceptionHelpContext);
QV_SYS_HANDLER(GetLastExceptionClassName);
QV_SYS_HANDLER(GetLastExceptionLine);
QV_SYS_HANDLER(GetLastExceptionCol);
QV_SYS_HANDLER(ObjectCreate);
QV_SYS_HANDLER(ObjectFree);

#undef QV_SYS_HANDLER

// The class entries of the machine and the scripter with the members scripts may read.
void RegisterEngineObjectClasses(TwsCustomScripter* scripter);

}  // namespace wssys
