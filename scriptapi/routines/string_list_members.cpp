// The members the native registration puts on "TStrings" and "TStringList", on the script
// string list classes.
#include "scriptapi/routines/member_support.h"

#include "components/legacy/string_list_object.h"
#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "scriptapi/registry/plugins.h"

using namespace qv_routines;

namespace {

// The callbacks here all start from this, so what counts as a string list is decided in one place.
TStringList* Self(TwsVirtualMachine* m) { return QvAsStringList(TQuorvelRttiBridge::CurrentTObject(m)); }

// Each callback answers with a neutral value when the current object is no string list.
void CountGet(TwsVirtualMachine* m) {
  TStringList* s = Self(m);
  // The cast picks the 32-bit integer form of Variant, whatever integer type Count returns.
  m->ReturnOutputArg(Variant(qint32(s ? s->Count() : 0)));
}
void CapacityGet(TwsVirtualMachine* m) {
  TStringList* s = Self(m);
  m->ReturnOutputArg(Variant(qint32(s ? s->Capacity() : 0)));
}
void CapacitySet(TwsVirtualMachine* m) {
  if (TStringList* s = Self(m)) s->SetCapacity(m->GetInputArgAsInteger(0));
}
void SortedGet(TwsVirtualMachine* m) {
  TStringList* s = Self(m);
  // The null test short-circuits, so with no list the answer is false and Sorted is not called.
  m->ReturnOutputArg(Variant(s && s->Sorted()));
}
void SortedSet(TwsVirtualMachine* m) {
  if (TStringList* s = Self(m)) s->SetSorted(m->GetInputArgAsBoolean(0));
}
void TextGet(TwsVirtualMachine* m) {
  TStringList* s = Self(m);
  m->ReturnOutputArg(Variant(s ? s->Text() : QString()));
}
void TextSet(TwsVirtualMachine* m) {
  if (TStringList* s = Self(m)) s->SetText(m->GetInputArgAsString(0));
}
// Outside 0..Count-1 a read gives an empty text and a write does nothing.
void ItemGet(TwsVirtualMachine* m) {
  TStringList* s = Self(m);
  const qint32 i = m->GetInputArgAsInteger(0);
  // The null test has to stand first because Count is called on s. With three items, 0 to 2 are
  // read, while 3 and -1 give the empty text.
  m->ReturnOutputArg(Variant(s && i >= 0 && i < s->Count() ? s->Strings(i) : QString()));
}
// A setter sees the value at position 0 and its index from position 2 on.
void ItemSet(TwsVirtualMachine* m) {
  TStringList* s = Self(m);
  // For Strings[1] := 'x' the machine holds 'x' at position 0 and the index 1 at position 2.
  const qint32 i = m->GetInputArgAsInteger(2);
  if (s && i >= 0 && i < s->Count()) s->SetStrings(i, m->GetInputArgAsString(0));
}
void Add(TwsVirtualMachine* m) {
  TStringList* s = Self(m);
  // -1 is no valid position, so a script can tell it from the index of an added text.
  m->ReturnOutputArg(Variant(qint32(s ? s->Add(m->GetInputArgAsString(0)) : -1)));
}
void Insert(TwsVirtualMachine* m) {
  // A method takes its arguments in declared order, index first and text second, unlike the
  // property setter ItemSet.
  if (TStringList* s = Self(m)) s->Insert(m->GetInputArgAsInteger(0), m->GetInputArgAsString(1));
}
void Delete(TwsVirtualMachine* m) {
  if (TStringList* s = Self(m)) s->Delete(m->GetInputArgAsInteger(0));
}
void Clear(TwsVirtualMachine* m) {
  if (TStringList* s = Self(m)) s->Clear();
}
void IndexOf(TwsVirtualMachine* m) {
  TStringList* s = Self(m);
  // Without a list the answer is the -1 that Delphi string lists give for an absent text, so a
  // script needs one test for both.
  m->ReturnOutputArg(Variant(qint32(s ? s->IndexOf(m->GetInputArgAsString(0)) : -1)));
}

// Names two parameters, which has to match the count of 2 in both definitions below.
const QString kFileHint = QStringLiteral("FileName:String;Encoding:TObject");

// One helper for both classes, so TStrings and TStringList offer the same two file methods with
// the same callbacks.
void AddFileMethods(TwsClass* cls) {
  cls->DefineMethod(QStringLiteral("SaveToFile"), 2, tkNone, nullptr,
                    QvProc<&TQuorvelRttiBridge::StringsSaveToFileProc>(), false, 1, kFileHint);
  cls->DefineMethod(QStringLiteral("LoadFromFile"), 2, tkNone, nullptr,
                    QvProc<&TQuorvelRttiBridge::StringsLoadFromFileProc>(), false, 1, kFileHint);
}

} // namespace

// The encoding argument is accepted and left aside: lists are read with byte-order-mark
// detection and written as UTF-8.
void TQuorvelRttiBridge::StringsSaveToFileProc(TwsVirtualMachine* m) {
  if (TStringList* s = Self(m)) s->SaveToFile(m->GetInputArgAsString(0));
}

void TQuorvelRttiBridge::StringsLoadFromFileProc(TwsVirtualMachine* m) {
  if (TStringList* s = Self(m)) s->LoadFromFile(m->GetInputArgAsString(0));
}

// Run this after the classes are defined on the scripter: one that ClassByName does not find is
// passed over without an error. TStrings gets the file methods alone here, TStringList the
// properties and list methods as well.
void QvRegisterNativeStringLists(TwsCustomScripter& scripter) {
  if (TwsClass* strings = scripter.ClassByName(QStringLiteral("TStrings"))) AddFileMethods(strings);
  TwsClass* list = scripter.ClassByName(QStringLiteral("TStringList"));
  // TStrings already has its methods at this point, so leaving here loses nothing for it.
  if (!list) return;
  AddFileMethods(list);
  // The empty TMachineProc stands where the setter would be: Count follows from the items and
  // scripts can only read it.
  list->SetProp(QStringLiteral("Count"), tkInteger, QvProc<&CountGet>(), TMachineProc());
  list->SetProp(QStringLiteral("Capacity"), tkInteger, QvProc<&CapacityGet>(), QvProc<&CapacitySet>());
  list->SetProp(QStringLiteral("Sorted"), tkVariant, QvProc<&SortedGet>(), QvProc<&SortedSet>());
  list->SetProp(QStringLiteral("Text"), tkString, QvProc<&TextGet>(), QvProc<&TextSet>());
  // The closing 1 gives the property one index, which ItemGet reads at position 0 and ItemSet at
  // position 2.
  list->SetProp(QStringLiteral("Strings"), tkString, QvProc<&ItemGet>(), QvProc<&ItemSet>(), nullptr, false, 1);
  list->DefineMethod(QStringLiteral("Add"), 1, tkInteger, nullptr, QvProc<&Add>(), false, 0, QStringLiteral("S:String"));
  // The number after the name has to agree with the hint, whose parameters are parted by
  // semicolons: index and text make 2.
  list->DefineMethod(QStringLiteral("Insert"), 2, tkNone, nullptr, QvProc<&Insert>(), false, 0,
                     QStringLiteral("Index:Integer;S:String"));
  list->DefineMethod(QStringLiteral("Delete"), 1, tkNone, nullptr, QvProc<&Delete>(), false, 0,
                     QStringLiteral("Index:Integer"));
  list->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, QvProc<&Clear>(), false, 0, QString());
  list->DefineMethod(QStringLiteral("IndexOf"), 1, tkInteger, nullptr, QvProc<&IndexOf>(), false, 0,
                     QStringLiteral("S:String"));
}
