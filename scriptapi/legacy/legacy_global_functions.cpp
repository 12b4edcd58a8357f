/*
 * Gives scripts global routines for dialogs, strings, files, animations, conversions and dates.
 * Each row of kRoutines ties a script name to a native callback, a result kind and a parameter
 * hint, and RegisterTo turns the rows into scripter methods. At a call the callback reads its
 * inputs by index, works through the runtime library, the dialog service or a hook, and hands back
 * its result, if it has one, through Ret. Script routines are called by name through hooks, so
 * those calls do nothing until a host has installed them.
 */
#include "scriptapi/legacy/legacy_global_functions.h"

#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/component/weakref.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/fmxobject.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/legacy/legacy_text_routines.h"
#include "scriptapi/legacy/script_input_query.h"
#include "scriptapi/legacy/super_record.h"
#include "runtime/core/blocking_wait.h"
#include "scriptapi/registry/member_catalog.h"

#include <QFileInfo>
#include <QLocale>

using namespace qv_legacy;

namespace {

using M = TwsVirtualMachine;

// Inputs are counted from 0, in the order of the parameter hint.
QString S(M* m, int i) { return m->GetInputArgAsString(i); }
void Ret(M* m, const Variant& v) { m->ReturnOutputArg(v); }

// The date templates below take these as their unit, in milliseconds. They are 64-bit because a
// unit times a count soon passes the 32-bit range: 25 days are already 2160000000 ms.
constexpr qint64 kMsPerSecond = 1000, kMsPerMinute = 60000, kMsPerHour = 3600000, kMsPerDay = 86400000;

// ---- dialogs and routine calls ----

void Ask(M* m) {
  // Yes is the default button. Any answer other than mrYes gives False.
  const TModalResult r = DialogService::MessageDialog(QStringLiteral("Soru"), S(m, 0), mtConfirmation,
                                                      TMsgDlgButtons{mbYes, mbNo}, mbYes);
  Ret(m, Variant(r == mrYes));
}

// The question and both routine names go to the host, which decides when to call. The script gets
// no answer back here, and without a hook nothing is asked.
void AskAndCall(M* m) { GAskAndCallHook.Invoke(S(m, 0), S(m, 1), S(m, 2)); }

// Asks for a text, then calls one of two script routines and returns the text. With default "5"
// and an entry of "8", OK stores "8" as the global result, calls the routine of input 2 and
// returns "8"; Cancel leaves the global result alone, calls the routine of input 3 and returns
// "5".
void InputAndCall(M* m) {
  const QString title = S(m, 0), defaultText = S(m, 1);
  QString value = defaultText;
  QString routine;
  if (ScriptInputQuery(title, QString(), value)) {
    // The result is stored before the routine is called, so that the routine can already read it.
    GSetGlobalResultHook.Invoke(value);
    routine = S(m, 2);
  } else {
    // The query takes the value by reference, so the default is put back in case it was changed
    // before the cancel.
    value = defaultText;
    routine = S(m, 3);
  }
  // The hook runs synchronously, so the script gets its return value only after the routine call
  // has come back.
  GCallRoutineHook.Invoke(routine);
  Ret(m, Variant(value));
}

void CallProc(M* m) { GCallRoutineHook.Invoke(S(m, 0)); }

void ShowMessageProc(M* m) { DialogService::ShowMessage(S(m, 0)); }

// ---- strings and files ----

void APISearchBooks(M* m) { Ret(m, Variant(QString())); }
void QuotedStrProc(M* m) { Ret(m, Variant(QuotedStr(S(m, 0)))); }
void GetStringTo(M* m) { Ret(m, Variant(StringTo(S(m, 0), S(m, 1)))); }
void GetStringAfter(M* m) { Ret(m, Variant(StringAfter(S(m, 0), S(m, 1)))); }
void GetStringReplace(M* m) { Ret(m, Variant(StringReplaceAll(S(m, 0), S(m, 1), S(m, 2)))); }
// Scripts pass the file name first and the folder second, while CombinedPath takes them the other
// way round. A folder with that name gives False, as isFile accepts files only.
void FileExistsProc(M* m) { Ret(m, Variant(QFileInfo(CombinedPath(S(m, 1), S(m, 0))).isFile())); }
// The target language is that of the system locale, not one chosen by the script.
void StrToLanProc(M* m) { Ret(m, Variant(StrToLan(S(m, 0), QLocale::system().language()))); }
void LoadFromFile(M* m) { Ret(m, Variant(LoadTextFile(S(m, 0)))); }
// Returns the file name, not the content or a success flag; an exception from the save leaves the
// script without a result.
void SaveToFile(M* m) {
  const QString name = S(m, 0);
  SaveTextFile(name, S(m, 1));
  Ret(m, Variant(name));
}
void UpperCaseProc(M* m) { Ret(m, Variant(AsciiUpperCase(S(m, 0)))); }

// ---- float animation ----

struct TAnimationArgs {
  TFmxObject* Target = nullptr;
  QString Path;
  float Value = 0, Duration = 0, Delay = 0;
  // These defaults stand when the script passes a number outside the enumeration.
  TAnimationType Type = TAnimationType::In;
  TInterpolationType Interpolation = TInterpolationType::Linear;
};

// Fills the arguments from the call. False means input 0 holds no TFmxObject, and the callers then
// do nothing.
bool ReadAnimation(M* m, bool withDelay, TAnimationArgs& a) {
  a.Target = dynamic_cast<TFmxObject*>(TQuorvelRttiBridge::InputObject(m, 0));
  if (!a.Target) return false;
  a.Path = S(m, 1);
  a.Value = float(m->GetInputArgAsFloat(2));
  a.Duration = float(m->GetInputArgAsFloat(3));
  // The optional delay shifts what follows: without it type and interpolation are inputs 4 and 5,
  // with it the delay is input 4 and they are 5 and 6.
  int next = 4;
  if (withDelay) a.Delay = float(m->GetInputArgAsFloat(next++));
  const qint32 type = m->GetInputArgAsInteger(next), interpolation = m->GetInputArgAsInteger(next + 1);
  // Both ends are checked before the cast, so -1 or a number past the last enumerator keeps the
  // default instead of becoming an invalid enum value.
  if (type >= 0 && type <= int(TAnimationType::InOut)) a.Type = TAnimationType(type);
  if (interpolation >= 0 && interpolation <= int(TInterpolationType::Bounce))
    a.Interpolation = TInterpolationType(interpolation);
  return true;
}

void AnimateFloat(M* m) {
  TAnimationArgs a;
  if (ReadAnimation(m, false, a)) TAnimator::AnimateFloat(a.Target, a.Path, a.Value, a.Duration, a.Type, a.Interpolation);
}

// Runs the animation to its end, pumping like a modal wait; it ends early when the object (and
// with it the animation) is freed, the application terminates or the run is asked to stop.
void AnimateFloatWait(M* m) {
  TAnimationArgs a;
  if (!ReadAnimation(m, false, a) || !a.Target) return;
  // The count taken before the start shows whether an animation was added as a child. If it was 3
  // and is still 3 afterwards, there is nothing to wait for.
  const int before = a.Target->ChildrenCount();
  TAnimator::AnimateFloat(a.Target, a.Path, a.Value, a.Duration, a.Type, a.Interpolation);
  // The one-off animation is the child it added last.
  if (a.Target->ChildrenCount() <= before) return;
  // Messages handled during the wait can free the target and its children, so the animation is
  // held weakly and fetched again on each pass. A last child of another type gives null, and the
  // loop is not entered.
  TWeakRef<TFloatAnimation> animation(dynamic_cast<TFloatAnimation*>(a.Target->Children(a.Target->ChildrenCount() - 1)));
  TApplication* app = Application();
  while (TFloatAnimation* running = animation.Get()) {
    // The tests come before the next message is handled, because the previous one may have ended
    // the animation or asked for the stop.
    if (!running->Running() || app->Terminated() || QvStopRequested()) break;
    app->HandleMessage();
  }
}

void AnimateFloatDelay(M* m) {
  TAnimationArgs a;
  if (ReadAnimation(m, true, a))
    TAnimator::AnimateFloatDelay(a.Target, a.Path, a.Value, a.Duration, a.Delay, a.Type, a.Interpolation);
}

// ---- conversions ----

void QvInteger(M* m) { Ret(m, Variant(m->GetInputArgAsInteger(0))); }
void BoolToStrProc(M* m) {
  // The words are fixed and do not follow the locale or the interface language.
  Ret(m, Variant(m->GetInputArgAsBoolean(0) ? QStringLiteral("True") : QStringLiteral("False")));
}
void StrToBoolProc(M* m) { Ret(m, Variant(StrToBoolValue(S(m, 0)))); }
// The condition picks the input index, 1 for True and 2 for False, so only the chosen value is
// converted. The integer and float forms below work the same way.
void IfThenStr(M* m) { Ret(m, Variant(S(m, m->GetInputArgAsBoolean(0) ? 1 : 2))); }
void IfThenInt(M* m) { Ret(m, Variant(m->GetInputArgAsInteger(m->GetInputArgAsBoolean(0) ? 1 : 2))); }
void IfThenFloat(M* m) { Ret(m, Variant(m->GetInputArgAsFloat(m->GetInputArgAsBoolean(0) ? 1 : 2))); }

// Returns whether the text could be read and writes the number into the script's second argument.
// On failure that argument is not written, so the script's variable keeps its value. The write
// reaches the caller because RegisterTo marks input 1 as a var argument; the other TryStrTo
// callbacks depend on the same mark.
void TryStrToIntProc(M* m) {
  int v = 0;
  const bool ok = TryStrToInt(S(m, 0), v);
  if (ok) m->SetInputArg(1, Variant(qint32(v)));
  Ret(m, Variant(ok));
}
void TryStrToFloatProc(M* m) {
  double v = 0;
  const bool ok = TryStrToFloat(S(m, 0), v);
  if (ok) m->SetInputArg(1, Variant(v));
  Ret(m, Variant(ok));
}
void TryStrToDateProc(M* m) {
  TDateTime v = 0;
  const bool ok = TryStrToDate(S(m, 0), v);
  // FromDate makes the value a date variant, where the numeric versions above pass the plain
  // number.
  if (ok) m->SetInputArg(1, Variant::FromDate(v));
  Ret(m, Variant(ok));
}
void TryStrToDateTimeProc(M* m) {
  TDateTime v = 0;
  const bool ok = TryStrToDateTime(S(m, 0), v);
  if (ok) m->SetInputArg(1, Variant::FromDate(v));
  Ret(m, Variant(ok));
}

void FormatFloatProc(M* m) { Ret(m, Variant(FormatFloat(S(m, 0), m->GetInputArgAsFloat(1)))); }
// Whole values of 64 bits are taken as they are (colours such as $FFFF0000 do not fit 32 bits);
// IntToHex gives values of the 32-bit range their 32-bit pattern.
void IntToStrProc(M* m) { Ret(m, Variant(IntToStr(m->GetInputArgAsInt64(0)))); }
void IntToHexProc(M* m) {
  const qint64 v = m->GetInputArgAsInt64(0);
  const int digits = m->GetInputArgAsInteger(1);
  // A value of -1 takes the 32-bit branch and gives FFFFFFFF, not sixteen digits. $FFFF0000 is
  // 4294901760, above INT32_MAX, so it takes the 64-bit branch and keeps its digits.
  Ret(m, Variant(v >= INT32_MIN && v <= INT32_MAX ? IntToHex(qint32(v), digits) : IntToHex(quint64(v), digits)));
}
void StrToIntProc(M* m) { Ret(m, Variant(qint32(StrToInt(S(m, 0))))); }
// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
void RoundProc(M* m) {
  const qint64 r = RoundHalfEven(m->GetInputArgAsFloat(0));
  // Results that fit stay 32-bit integers; one such as 3000000000 is returned as 64 bits instead
  // of being cut.
  Ret(m, r >= INT32_MIN && r <= INT32_MAX ? Variant(qint32(r)) : Variant(r));
}

// ---- dates and times ----

TDateTime D(M* m, int i) { return m->GetInputArgAsDateTime(i); }

// One body serves the four Inc routines: IncHour with a count of 2 asks for two units of 3600000
// ms.
template <qint64 UnitMs>
void IncProc(M* m) {
  Ret(m, Variant(IncUnits(D(m, 0), m->GetInputArgAsInteger(1), UnitMs)));
}

template <qint64 UnitMs>
void BetweenProc(M* m) {
  const qint64 n = UnitsBetween(D(m, 0), D(m, 1), UnitMs);
  // Day counts fit 32 bits over the whole date range. Smaller units may not: 69 years are about
  // 2177000000 seconds, above INT32_MAX, so they stay 64-bit.
  Ret(m, UnitMs == kMsPerDay ? Variant(qint32(n)) : Variant(n));
}

// Field is an index into the parts in the order DecodeDateTime fills them, from year at 0 to
// second at 5. It must stay within 0 to 6, the bounds of the array.
template <int Field>
void PartOf(M* m) {
  int f[7] = {};
  DecodeDateTime(D(m, 0), f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
  Ret(m, Variant(qint32(f[Field])));
}

void DateTimeToUnixProc(M* m) { Ret(m, Variant(DateTimeToUnixSeconds(D(m, 0)))); }
// The seconds are read as 64 bits, so times past 2147483647, in January 2038, are not cut.
void UnixToDateTimeProc(M* m) { Ret(m, Variant(UnixSecondsToDateTime(m->GetInputArgAsInt64(0)))); }
// This and the reverse conversion below pass the same flag; change them together, or a date
// written by one may not read back equal through the other.
void DateToISO8601Proc(M* m) { Ret(m, Variant(DateToISO8601(D(m, 0), true))); }
void ISO8601ToDateProc(M* m) { Ret(m, Variant(ISO8601ToDate(S(m, 0), true))); }
void DateTimeToStrProc(M* m) { Ret(m, Variant(DateTimeToStr(D(m, 0)))); }
void FormatDateTimeProc(M* m) { Ret(m, Variant(FormatDateTime(S(m, 0), D(m, 1)))); }
void StrToDateTimeProc(M* m) { Ret(m, Variant(StrToDateTime(S(m, 0)))); }

// ---- exceptions ----

void LastExceptionMessageProc(M* m) { Ret(m, Variant(m->LastExceptionMessage())); }

// ---- the table ----

struct TRoutine {
  const char* Name;
  // The kind of the result as declared to the scripter; tkNone marks a routine without one.
  TwsTypeKind Kind;
  void (*Proc)(M*);
  // Parameters as "Name:Type" separated by semicolons. The text also determines the parameter
  // count, so it is more than documentation.
  const char16_t* Hint;
};

constexpr char16_t kAnimateHint[] =
    u"AFMXObject:TFMXObject; APropertyName:String; NewValue:Single; Duration:Single; AType:Integer; "
    u"AInterpolation:Integer";
constexpr char16_t kBetweenHint[] = u"AValue1:DateTime; AValue2:DateTime";

// The order of the rows is the order of registration and of RoutineNames. A callback's input
// indexes must match the positions in its hint.
const TRoutine kRoutines[] = {
    {"APISearchBooks", tkString, &APISearchBooks, u"Query:String"},
    {"QuotedStr", tkString, &QuotedStrProc, u"S:String"},
    {"Ask", tkVariant, &Ask, u"AskStr:String"},
    {"AskAndCall", tkNone, &AskAndCall, u"AskStr:String; CallYesProc:String; CallNoProc:String"},
    {"InputAndCall", tkString, &InputAndCall,
     u"TitleStr:String; DefaultStr:String; CallOKProc:String; CallCancelProc:String"},
    {"qvGetStringTo", tkString, &GetStringTo, u"MainString:String; ConditionString:String"},
    {"qvGetStringAfter", tkString, &GetStringAfter, u"MainString:String; ConditionString:String"},
    {"qvGetStringReplace", tkString, &GetStringReplace, u"MainString:String; OldString:String; NewString:String"},
    {"qvFileExists", tkVariant, &FileExistsProc, u"FileNameString:String; CombinePathString:String"},
    {"qvAnimateFloat", tkVariant, &AnimateFloat, kAnimateHint},
    {"qvAnimateFloatWait", tkVariant, &AnimateFloatWait, kAnimateHint},
    {"qvAnimateFloatDelay", tkVariant, &AnimateFloatDelay,
     u"AFMXObject:TFMXObject; APropertyName:String; NewValue:Single; Duration:Single; Delay:Single; AType:Integer; "
     u"AInterpolation:Integer"},
    {"qvShowMessage", tkNone, &ShowMessageProc, u"MessageText:String"},
    {"qvStrToLan", tkString, &StrToLanProc, u"SourceText:String"},
    {"qvInteger", tkInteger, &QvInteger, u"Value:Variant"},
    {"qvLoadFromFile", tkString, &LoadFromFile, u"AFileName:String"},
    {"qvSaveToFile", tkString, &SaveToFile, u"AFileName:String; AContent:String"},
    {"BoolToStr", tkString, &BoolToStrProc, u"AData:Boolean"},
    {"StrToBool", tkVariant, &StrToBoolProc, u"S:String"},
    {"IfThenStr", tkString, &IfThenStr, u"Condition:Boolean; TrueValue:String; FalseValue:String"},
    {"IfThenInt", tkInteger, &IfThenInt, u"Condition:Boolean; TrueValue:Integer; FalseValue:Integer"},
    {"IfThenFloat", tkFloat, &IfThenFloat, u"Condition:Boolean; TrueValue:Float; FalseValue:Float"},
    {"TryStrToInt", tkVariant, &TryStrToIntProc, u"S:String; Value:Integer"},
    {"TryStrToFloat", tkVariant, &TryStrToFloatProc, u"S:String; Value:Float"},
    {"TryStrToDate", tkVariant, &TryStrToDateProc, u"S:String; Value:Date"},
    {"TryStrToDateTime", tkVariant, &TryStrToDateTimeProc, u"S:String; Value:DateTime"},
    {"CallProc", tkNone, &CallProc, u"AProcStr:String"},
    {"IncDay", tkFloat, &IncProc<kMsPerDay>, u"AValue:DateTime; ANumberOfDays:Integer"},
    {"IncHour", tkFloat, &IncProc<kMsPerHour>, u"AValue:DateTime; ANumberOfHours:Integer"},
    {"IncMinute", tkFloat, &IncProc<kMsPerMinute>, u"AValue:DateTime; ANumberOfMinutes:Integer"},
    {"IncSecond", tkFloat, &IncProc<kMsPerSecond>, u"AValue:DateTime; ANumberOfSeconds:Integer"},
    {"DaysBetween", tkInteger, &BetweenProc<kMsPerDay>, kBetweenHint},
    {"HoursBetween", tkInteger, &BetweenProc<kMsPerHour>, kBetweenHint},
    {"MinutesBetween", tkInteger, &BetweenProc<kMsPerMinute>, kBetweenHint},
    {"SecondsBetween", tkInteger, &BetweenProc<kMsPerSecond>, kBetweenHint},
    {"YearOf", tkInteger, &PartOf<0>, u"AValue:DateTime"},
    {"MonthOf", tkInteger, &PartOf<1>, u"AValue:DateTime"},
    {"DayOf", tkInteger, &PartOf<2>, u"AValue:DateTime"},
    {"HourOf", tkInteger, &PartOf<3>, u"AValue:DateTime"},
    {"MinuteOf", tkInteger, &PartOf<4>, u"AValue:DateTime"},
    {"SecondOf", tkInteger, &PartOf<5>, u"AValue:DateTime"},
    {"DateTimeToUnix", tkInteger, &DateTimeToUnixProc, u"AValue:DateTime"},
    {"UnixToDateTime", tkFloat, &UnixToDateTimeProc, u"AValue:Int64"},
    {"DateToISO8601", tkString, &DateToISO8601Proc, u"AValue:DateTime"},
    {"ISO8601ToDate", tkFloat, &ISO8601ToDateProc, u"AValue:String"},
    {"FormatFloat", tkString, &FormatFloatProc, u"Format:String; Value:Extended"},
    {"LastExceptionMessage", tkString, &LastExceptionMessageProc, u""},
    {"DateTimeToStr", tkString, &DateTimeToStrProc, u"AValue:DateTime"},
    {"UpperCase", tkString, &UpperCaseProc, u"S:String"},
    {"IntToStr", tkString, &IntToStrProc, u"Value:Integer"},
    {"IntToHex", tkString, &IntToHexProc, u"Value:Integer; Digits:Integer"},
    {"StrToInt", tkInteger, &StrToIntProc, u"S:String"},
    {"FormatDateTime", tkString, &FormatDateTimeProc, u"Format:String; DateTime:TDateTime"},
    {"StrToDateTime", tkFloat, &StrToDateTimeProc, u"S:String"},
    {"Round", tkInteger, &RoundProc, u"X:Extended"},
};
// Adding or removing a row stops the build until this number is changed as well, so the set of
// script names cannot change unnoticed.
static_assert(std::size(kRoutines) == 55);

// The number of parameters a hint names.
int ArgCount(const QString& hint) { return hint.isEmpty() ? 0 : int(hint.count(u';')) + 1; }

// The prefix alone decides, with letter case respected. A new routine with such a name gets its
// second parameter passed by reference, so it must have one.
bool IsTryStrTo(const QString& name) { return name.startsWith(QLatin1String("TryStrTo")); }

// Wraps a plain function for the scripter: the function pointer travels as the data pointer, and
// the captureless lambda casts it back to the same type before the call. Nothing is allocated, so
// there is nothing to free.
TMachineProc ProcOf(void (*f)(M*)) {
  return TMachineProc{[](void* data, TwsVirtualMachine* m) { reinterpret_cast<void (*)(M*)>(data)(m); },
                      reinterpret_cast<void*>(f)};
}

}  // namespace

// Adds the record class and then the routines to one scripter; each scripter that should offer
// them needs its own call.
void TQvLegacyGlobalFunctions::RegisterTo(TwsCustomScripter& s) {
  // Scripts see the class as TSuperRecord, not under its C++ name.
  s.DefineClassByRTTI(TQvSuperRecord::StaticClass(), QStringLiteral("TSuperRecord"), kDefaultVisibilityFilter, false,
                      roInclude);
  for (const TRoutine& r : kRoutines) {
    const QString name = QLatin1String(r.Name), hint = QString::fromUtf16(r.Hint);
    // The count is the number of semicolons plus one: the hint of IfThenStr has two, giving 3. An
    // empty hint, as for LastExceptionMessage, gives 0. A trailing semicolon would add a parameter
    // that does not exist.
    const int argc = ArgCount(hint);
    TwsMethod* method = s.DefineMethod(name, argc, r.Kind, nullptr, ProcOf(r.Proc), true, argc, hint);
    // Index 1 is the second parameter, the one the TryStrTo callbacks write with SetInputArg.
    if (IsTryStrTo(name)) method->SetVarArgs({1});
  }
}

// Reads the same table as RegisterTo, so the names match what is registered, and no scripter is
// needed. The TSuperRecord class is not in the list.
QStringList TQvLegacyGlobalFunctions::RoutineNames() {
  QStringList out;
  for (const TRoutine& r : kRoutines) out << QLatin1String(r.Name);
  return out;
}
