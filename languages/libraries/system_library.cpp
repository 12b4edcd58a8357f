// The system library object, its registration table and the process-wide random sequence.
#include "languages/libraries/system_library.h"

#include "languages/libraries/system_library_file.h"
#include "languages/libraries/system_library_routines.h"

#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/members.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "platform/typeinfo/object.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <vector>

namespace {

std::unique_ptr<TwsScripterLibrary> CreateSystemLibrary(TwsCustomScripter* scripter) {
  return std::make_unique<TwsSystemLibrary>(scripter);
}

const TwsHostClass* RootHostClass() { return wsHostClassOf(TObject::StaticClass()); }

using namespace wssys;

// Packs by-reference argument positions, counted from 0, into one byte: Ref({1, 2, 3}) gives 2 + 4
// + 8 = 14. Positions must be 0 to 7, because the cast to quint8 drops higher bits and the
// argument would silently not be by reference. Positions() is the inverse.
constexpr quint8 Ref(std::initializer_list<int> positions) {
  quint8 mask = 0;
  for (int p : positions) mask |= quint8(1u << p);
  return mask;
}

// The routines in the order they are registered (and listed in the API description).
const Routine kRoutines[] = {
    {"UpperCase", 1, tkString, 0, "S: string", &wssys::UpperCase},
    {"LowerCase", 1, tkString, 0, "S: string", &wssys::LowerCase},
    {"CompareStr", 2, tkInteger, 0, "S1:string;S2:string", &wssys::CompareStr},
    {"CompareText", 2, tkInteger, 0, "S1:string;S2:string", &wssys::CompareText},
    {"AnsiUpperCase", 1, tkString, 0, "S: string", &wssys::AnsiUpperCase},
    {"AnsiLowerCase", 1, tkString, 0, "S: string", &wssys::AnsiLowerCase},
    {"AnsiCompareStr", 2, tkInteger, 0, "S1:string;S2:string", &wssys::AnsiCompareStr},
    {"AnsiCompareText", 2, tkInteger, 0, "S1:string;S2:string", &wssys::AnsiCompareText},
    {"Trim", 1, tkString, 0, "S: string", &wssys::Trim},
    {"TrimLeft", 1, tkString, 0, "S: string", &wssys::TrimLeft},
    {"TrimRight", 1, tkString, 0, "S: string", &wssys::TrimRight},
    {"IsValidIdent", 1, tkInteger, 0, "Ident: string", &wssys::IsValidIdent},
    {"IntToStr", 1, tkString, 0, "Value: integer", &wssys::IntToStr},
    {"IntToHex", 2, tkString, 0, "Value: integer; Digits: integer", &wssys::IntToHex},
    {"StrToInt", 1, tkInteger, 0, "S: string", &wssys::StrToInt},
    {"StrToIntDef", 2, tkInteger, 0, "S: string; Default: integer", &wssys::StrToIntDef},
    {"FloatToStr", 1, tkString, 0, "Value: extended", &wssys::FloatToStr},
    {"Format", 2, tkString, 0, "Format: string; Args: VariantArray", &wssys::Format},
    {"FormatFloat", 2, tkString, 0, "Format: string; Value: extended", &wssys::FormatFloat},
    {"StrToFloat", 1, tkFloat, 0, "S: string", &wssys::StrToFloat},
    {"EncodeDate", 3, tkFloat, 0, "Year: Word; Month: Word; Day: Word", &wssys::EncodeDate},
    {"EncodeTime", 4, tkFloat, 0, "Hour: Word; Min: Word; Sec: Word; MSec: Word", &wssys::EncodeTime},
    {"DecodeDate", 4, tkInteger, 0, "DateTime: TDateTime; Year: Word; Month: Word; Day: Word", &wssys::DecodeDate,
     Ref({1, 2, 3})},
    {"DecodeTime", 5, tkInteger, 0, "DateTime: TDateTime; Hour: Word; Min: Word; Sec: Word; MSec: Word",
     &wssys::DecodeTime, Ref({1, 2, 3, 4})},
    {"DayOfWeek", 1, tkInteger, 0, "Datetime: TDateTime", &wssys::DayOfWeek},
    {"Date", 0, tkFloat, 0, "", &wssys::Date},
    {"Time", 0, tkFloat, 0, "", &wssys::Time},
    {"Now", 0, tkFloat, 0, "", &wssys::Now},
    {"IncMonth", 2, tkFloat, 0, "DateTime: TDateTime; NumberOfMonths: integer", &wssys::IncMonth},
    {"IsLeapYear", 1, tkInteger, 0, "Year: Word", &wssys::IsLeapYear},
    {"DateToStr", 1, tkString, 0, "DateTime: TDateTime", &wssys::DateToStr},
    {"TimeToStr", 1, tkString, 0, "DateTime: TDateTime", &wssys::TimeToStr},
    {"DateTimeToStr", 1, tkString, 0, "DateTime: TDateTime", &wssys::DateTimeToStr},
    {"StrToDate", 1, tkFloat, 0, "S: string", &wssys::StrToDate},
    {"StrToTime", 1, tkFloat, 0, "S: string", &wssys::StrToTime},
    {"StrToDateTime", 1, tkFloat, 0, "S: string", &wssys::StrToDateTime},
    {"FormatDateTime", 2, tkString, 0, "Format: string; DateTime: TDateTime", &wssys::FormatDateTime},
    {"Beep", 0, tkNone, 0, "", &wssys::Beep},
    {"VarIsNull", 1, tkInteger, 0, "V: Variant", &wssys::VarIsNull},
    {"Round", 1, tkInt64, 0, "X: Real", &wssys::Round},
    {"Trunc", 1, tkInt64, 0, "X: Real", &wssys::Trunc},
    {"Copy", 3, tkString, 1, "S: string; Index: integer; Count: integer", &wssys::Copy},
    {"Delete", 3, tkString, 0, "S: string; Index: integer; Count: integer", &wssys::Delete, Ref({0})},
    {"Insert", 3, tkString, 0, "SubStr: string; Dest: string; Index: integer", &wssys::Insert, Ref({1})},
    {"Pos", 2, tkInteger, 0, "SubStr: string; Str: string", &wssys::Pos},
    {"Length", 1, tkInteger, 0, "S: string or array", &wssys::Length},
    {"ShowMessage", 1, tkString, 0, "Msg: string", &wssys::ShowMessage},
    {"InputQuery", 3, tkString, 0, "ACaption: string; APrompt: string; Value: string", &wssys::InputQuery,
     Ref({2})},
    {"Raise", 1, tkNone, 0, "ExceptionMsg: string", &wssys::Raise},
    {"CreateOleObject", 1, tkVariant, 0, "ClassName: string", &wssys::CreateOleObject},
    {"GetActiveOleObject", 1, tkVariant, 0, "ClassName: string", &wssys::GetActiveOleObject},
    {"VarToStr", 1, tkString, 0, "V: Variant", &wssys::VarToStr},
    {"Dec", 1, tkInteger, 0, "X: Ordinal", &wssys::Dec, Ref({0})},
    {"Inc", 1, tkInteger, 0, "X: Ordinal", &wssys::Inc, Ref({0})},
    {"High", 1, tkInteger, 0, "X: VariantArray or Array", &wssys::High},
    {"Low", 1, tkInteger, 0, "X: VariantArray or Array", &wssys::Low},
    {"VarArrayHighBound", 2, tkInteger, 0, "A: variant; Dim: integer", &wssys::VarArrayHighBound},
    {"VarArrayLowBound", 2, tkInteger, 0, "A: variant; Dim: integer", &wssys::VarArrayLowBound},
    {"VarArrayCreate", 2, tkVariant, 0, "Bounds: VariantArray; AVarType: integer", &wssys::VarArrayCreate},
    {"Random", 1, tkFloat, 1, "ARange: integer", &wssys::Random},
    {"Machine", 0, tkClass, 0, "", &wssys::Machine},
    {"Scripter", 0, tkClass, 0, "", &wssys::Scripter},
    {"Assigned", 1, tkInteger, 0, "P: Variant", &wssys::Assigned},
    {"Interpret", 1, tkNone, 0, "ScriptCode: string", &wssys::Interpret},
    {"SetOf", 1, tkSet, 0, "Values: VariantArray", &wssys::SetOf},
    {"Sin", 1, tkFloat, 0, "X: extended", &wssys::Sin},
    {"Cos", 1, tkFloat, 0, "X: extended", &wssys::Cos},
    {"Abs", 1, tkFloat, 0, "X: Real", &wssys::Abs},
    {"ArcTan", 1, tkFloat, 0, "X: extended", &wssys::ArcTan},
    {"Chdir", 1, tkNone, 0, "S: string", &wssys::Chdir},
    {"Chr", 1, tkString, 0, "X: Byte", &wssys::Chr},
    {"Exp", 1, tkFloat, 0, "X: extended", &wssys::Exp},
    {"Frac", 1, tkFloat, 0, "X: extended", &wssys::Frac},
    {"Int", 1, tkInteger, 0, "X: extended", &wssys::Int},
    {"Ln", 1, tkFloat, 0, "X: extended", &wssys::Ln},
    {"Odd", 1, tkEnumeration, 0, "X: integer", &wssys::Odd},
    {"Ord", 1, tkInteger, 0, "X: Ordinal", &wssys::Ord},
    {"Sqr", 1, tkFloat, 0, "X: Real", &wssys::Sqr},
    {"Sqrt", 1, tkFloat, 0, "X: extended", &wssys::Sqrt},
    {"AssignFile", 2, tkClass, 0, "F: File; FileName: string", &wssys::AssignFile, Ref({0})},
    {"Reset", 1, tkNone, 0, "F: File", &wssys::Reset},
    {"Rewrite", 1, tkNone, 0, "F: File", &wssys::Rewrite},
    {"Append", 1, tkNone, 0, "F: File", &wssys::Append},
    {"CloseFile", 1, tkNone, 0, "F: File", &wssys::CloseFile},
    {"Write", 2, tkNone, 0, "F: File; Value", &wssys::Write},
    {"WriteLn", 2, tkNone, 0, "F: File; Value", &wssys::WriteLn},
    {"ReadLn", 1, tkVariant, 0, "F: File", &wssys::ReadLn},
    {"EOF", 1, tkVariant, 0, "F: File", &wssys::Eof},
    {"FilePos", 1, tkInteger, 0, "F: File", &wssys::FilePos},
    {"FileSize", 1, tkInteger, 0, "F: File", &wssys::FileSize},
};

// One row of the property table. It has room for a getter only, which is why Init has no setter to
// register for these properties.
struct Property {
  const char* Name;
  TwsTypeKind Kind;
  TMachineProc::Code Getter;
};

const Property kProperties[] = {
    {"LastExceptionMessage", tkString, &wssys::GetLastExceptionMessage},
    {"LastExceptionHelpContext", tkInteger, &wssys::GetLastExceptionHelpContext},
    {"LastExceptionClassName", tkString, &wssys::GetLastExceptionClassName},
    {"LastExceptionLine", tkInteger, &wssys::GetLastExceptionLine},
    {"LastExceptionCol", tkInteger, &wssys::GetLastExceptionCol},
};

// Unpacks a mask made by Ref into ascending positions, the form SetVarArgs takes: 14 gives {1, 2,
// 3}. A zero mask gives an empty list, though Init skips such rows before calling this.
std::vector<quint8> Positions(quint8 mask) {
  std::vector<quint8> out;
  for (quint8 i = 0; i < 8; ++i)
    if (mask & (1u << i)) out.push_back(i);
  return out;
}

// ---- the random sequence ----

struct RandomState {
  // Guards Engine. Drawing a number changes the generator's state, and std::mt19937 does no
  // locking of its own, so it must be held for every draw.
  std::mutex Lock;
  // Seeded once, with a single value from the random device, when the state is first built;
  // nothing here reseeds it.
  std::mt19937 Engine{std::random_device{}()};
};

// A function static rather than a global, so the generator exists whenever the first draw comes,
// even during another unit's start-up. The language makes its construction thread-safe; the draws
// themselves still need Lock.
RandomState& Randoms() {
  static RandomState state;
  return state;
}

}  // namespace

const TwsHostClass* wsSystemLibraryHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsSystemLibrary"), wsScripterLibraryHostClass());
  return &cls;
}

// Init uses this one object twice, as the declared result class of AssignFile and as a class entry
// of its own. Both must refer to the same host class, so keep it a single static.
const TwsHostClass* wsFileClassHostClass() {
  static const TwsHostClass cls(QStringLiteral("TFileClass"), RootHostClass());
  return &cls;
}

const TwsHostClass* wsScriptMachineHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsVirtualMachine"), RootHostClass());
  return &cls;
}

const TwsHostClass* wsScriptScripterHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsScripter"), RootHostClass());
  return &cls;
}

// Draws the next number under the lock, so scripters on different threads share one sequence
// without corrupting it. The math library calls this through the function pointer set at start-up,
// which means its RandG and RandomRange calls advance the same sequence.
quint32 wsSystemRandom32() {
  RandomState& r = Randoms();
  const std::lock_guard<std::mutex> guard(r.Lock);
  // The engine's result type may be wider than 32 bits on some platforms, but its values never
  // exceed 4294967295, so the cast loses nothing.
  return quint32(r.Engine());
}

const TwsLibraryClass& TwsSystemLibrary::Class() {
  static const TwsLibraryClass cls(wsSystemLibraryHostClass(), &CreateSystemLibrary, QStringLiteral("General"));
  return cls;
}

// The handler captures `this` and is registered under `this` as its key, so it must be removed
// before the object dies; the destructor does that. A null scripter is tolerated here and in the
// destructor, but Init needs a real one.
TwsSystemLibrary::TwsSystemLibrary(TwsCustomScripter* scripter) : TwsScripterLibrary(scripter) {
  if (FScripter) FScripter->AddRunEndHandler(this, [this] { CloseOpenFiles(); });
}

// Unregisters the run-end handler before deleting anything, so CloseOpenFiles cannot be called on
// a list of deleted files. What remains in FFiles is owned here; files released through FreeFile
// have already left the list and are not deleted twice.
TwsSystemLibrary::~TwsSystemLibrary() {
  if (FScripter) FScripter->RemoveRunEndHandler(this);
  for (TFileClass* file : FFiles) delete file;
}

// Fills the scripter's registry from the two tables, then adds the object classes. The handlers
// are registered with `this` as their data pointer, so the library object has to live as long as
// scripts can call them.
void TwsSystemLibrary::Init() {
  TwsClass* cls = FScripter->DefineClass(HostClass());
  for (const Routine& r : kRoutines) {
    // AssignFile is recognised by its handler's address, since the table has no column for a
    // result class. Another routine returning a file object would need to be added to this test; a
    // tkClass row such as Machine is registered without a specific class.
    const TwsHostClass* resultClass = r.Handler == &wssys::AssignFile ? wsFileClassHostClass() : nullptr;
    TwsMethod* m = cls->DefineMethod(QString::fromLatin1(r.Name), r.ArgCount, r.Kind, resultClass, {r.Handler, this},
                                     false, r.DefArgCount, QString::fromLatin1(r.Hint));
    // Rows without by-reference arguments have a zero mask and keep the method's defaults. For
    // DecodeTime the mask 30 becomes positions 1 to 4, leaving the date argument at 0 passed by
    // value.
    if (r.ByRefMask) m->SetVarArgs(Positions(r.ByRefMask));
  }
  // Only a getter is bound; the empty procedure takes the setter's place, so scripts get no way to
  // assign these properties.
  for (const Property& p : kProperties)
    cls->DefineProp(QString::fromLatin1(p.Name), p.Kind, {p.Getter, this}, TMachineProc{});

  // Create and Free go on the entry of TObject, not on the library's own entry, because they act
  // on objects rather than being plain routines. Their handlers are still bound to this library.
  TwsClass* root = FScripter->DefineClass(TObject::StaticClass());
  root->DefineMethod(QStringLiteral("Create"), 0, tkClass, nullptr, {&wssys::ObjectCreate, this}, true);
  root->DefineMethod(QStringLiteral("Free"), 0, tkNone, nullptr, {&wssys::ObjectFree, this}, false);

  // The classes of the objects the routines hand out.
  FScripter->DefineClass(wsFileClassHostClass());
  RegisterEngineObjectClasses(FScripter);
}

// Takes ownership: from here on the file is deleted by FreeFile or by the destructor. Nothing
// checks for duplicates, so a file must be adopted only once, or it would be deleted twice.
void TwsSystemLibrary::AdoptFile(TFileClass* file) { FFiles.push_back(file); }

// Compares addresses and never dereferences `file`, so it can be asked about a pointer before
// anything relies on the object behind it. A null pointer simply gives false unless one was
// adopted.
bool TwsSystemLibrary::OwnsFile(const TFileClass* file) const {
  return std::find(FFiles.begin(), FFiles.end(), file) != FFiles.end();
}

// Deletes the file only if this library owns it. For an unknown pointer it returns false and
// leaves the object alone, so the caller can tell the two cases apart.
bool TwsSystemLibrary::FreeFile(TFileClass* file) {
  const auto it = std::find(FFiles.begin(), FFiles.end(), file);
  if (it == FFiles.end()) return false;
  // Removed from the list before the deletion, so FFiles never holds a pointer to a deleted file
  // that CloseOpenFiles or the destructor would then use.
  FFiles.erase(it);
  delete file;
  return true;
}

// Runs at the end of a script run. It closes the files but neither deletes them nor takes them off
// the list, so the objects remain valid afterwards, and a file that stays listed has Close called
// again at the next run end.
void TwsSystemLibrary::CloseOpenFiles() noexcept {
  for (TFileClass* file : FFiles) {
    // The try block sits inside the loop so that one failing file does not keep the others from
    // being closed. It must catch everything, because an exception leaving this noexcept function
    // would terminate the process.
    try {
      file->Close();
    } catch (...) {
      // The run is over; a file that cannot be written out any more is closed regardless.
    }
  }
}
