// The system library's text-file routines and Chdir. A script file variable holds a file
// object of the library (an object reference); every routine takes it as argument 0.
#include "languages/libraries/system_library.h"
#include "languages/libraries/system_library_file.h"
#include "languages/libraries/system_library_routines.h"

#include "engine/values/object_ref.h"

#include <QDir>
#include <QFileInfo>

namespace wssys {

namespace {

// The file object of argument `i`: a file of this library, else the not-open error (103);
// another kind of object is refused by the reference check.
TFileClass* FileArg(void* data, TwsVirtualMachine* m, int i) {
  void* obj = VarToObject(m->GetInputArg(i), wsFileClassHostClass());
  auto* file = static_cast<TFileClass*>(obj);
  if (!file || !Library(data)->OwnsFile(file)) TFileClass::RaiseIoError(103);
  return file;
}

}  // namespace

void AssignFile(void* data, TwsVirtualMachine* m) {
  const QString name = m->GetInputArgAsString(1);
  // The variable must take the new object: check it before anything changes.
  const Variant previous = m->GetInputArg(0);
  auto file = std::make_unique<TFileClass>(name);
  m->SetInputArg(0, ObjectToVar(file.get(), wsFileClassHostClass()));
  TFileClass* raw = file.release();
  Library(data)->AdoptFile(raw);
  // The object the variable held before is not reachable from it any more.
  void* old = nullptr;
  if (TryVarToObject(previous, old) && old && old != raw) Library(data)->FreeFile(static_cast<TFileClass*>(old));
  ReturnNothing(m);
}

void Reset(void* data, TwsVirtualMachine* m) { FileArg(data, m, 0)->Reset(); }
void Rewrite(void* data, TwsVirtualMachine* m) { FileArg(data, m, 0)->Rewrite(); }
void Append(void* data, TwsVirtualMachine* m) { FileArg(data, m, 0)->Append(); }
void CloseFile(void* data, TwsVirtualMachine* m) { FileArg(data, m, 0)->Close(); }

void Write(void* data, TwsVirtualMachine* m) {
  TFileClass* file = FileArg(data, m, 0);
  file->Write(VarToStr(m->GetInputArg(1)));
}

void WriteLn(void* data, TwsVirtualMachine* m) {
  TFileClass* file = FileArg(data, m, 0);
  file->WriteLn(VarToStr(m->GetInputArg(1)));
}

void ReadLn(void* data, TwsVirtualMachine* m) { m->ReturnOutputArg(FileArg(data, m, 0)->ReadLn()); }
void Eof(void* data, TwsVirtualMachine* m) { m->ReturnOutputArg(FileArg(data, m, 0)->Eof()); }
void FilePos(void* data, TwsVirtualMachine* m) { m->ReturnOutputArg(FileArg(data, m, 0)->FilePos()); }
void FileSize(void* data, TwsVirtualMachine* m) { m->ReturnOutputArg(FileArg(data, m, 0)->FileSize()); }

void Chdir(void*, TwsVirtualMachine* m) {
  const QString dir = m->GetInputArgAsString(0);
  if (QDir::setCurrent(dir)) return;
  const QFileInfo info(dir);
  TFileClass::RaiseIoError(!info.exists() ? 3 : 5);
}

}  // namespace wssys
