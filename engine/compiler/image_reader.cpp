// Reading a compiled-code image into a unit (`ReadCompiledCode`) and the unit's stream and
// file services built on the image.
#include "engine/compiler/image_format.h"
#include "engine/compiler/image_stream.h"
#include "engine/compiler/image_symbols.h"
#include "engine/compiler/image_validator.h"
#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/vm/member_access.h"
#include "engine/vm/machine.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Refuses a count that the remaining bytes cannot hold, before any loop relies on it. The product
// is taken in qint64, so a large count cannot wrap round: 100,000,000 class references of 28 bytes
// ask for 2,800,000,000 bytes, which would not fit a qint32. Only the fixed part of each record is
// counted, so this is a lower bound, and the texts are checked when each record is read.
qint32 CheckedCount(const TImageReader& in, qint32 count, int recordSize, const char* what) {
  if (count < 0 || qint64(count) * recordSize > qint64(in.Remaining()))
    throw EReadError(FormatMessage(wsmsg::SImageBadCount, {QString::fromLatin1(what), count}));
  return count;
}

struct Header {
  qint32 ClassRefs = 0;
  qint32 UsedUnits = 0;
  qint32 SymbolSize = 0;
};

// Consumes exactly the 92 header bytes: 50 of signature, 1 of version, 1 skipped, three 4-byte
// numbers and 28 skipped. A change to one of these reads must keep that sum, or the first record
// starts at the wrong place.
Header ReadHeader(TImageReader& in) {
  // The size test comes first so that input too short for a signature is reported as a bad
  // signature, not as a truncated image.
  if (in.Size() < qsizetype(wsimage::kSignatureLength) * 2 ||
      in.Chars(wsimage::kSignatureLength, "the signature") != wsimage::Signature())
    RaiseInternalError(QLatin1String(wsmsg::SInvalidImageSignature));
  const int version = in.U8("the header");
  if (version != wsimage::kVersion)
    RaiseInternalError(FormatMessage(wsmsg::SInvalidImageVersion, {version, int(wsimage::kVersion)}));
  in.Skip(1, "the header");
  Header h;
  h.ClassRefs = in.I32("the header");
  h.UsedUnits = in.I32("the header");
  h.SymbolSize = in.I32("the header");
  in.Skip(28, "the header");
  // These checks run after the last skip, so Remaining() no longer includes header bytes. Each
  // count is tested alone against the whole rest of the image, not against what the other two
  // sections leave over.
  CheckedCount(in, h.ClassRefs, wsimage::kClassRefSize, "class reference");
  CheckedCount(in, h.UsedUnits, wsimage::kUsedUnitSize, "used unit");
  CheckedCount(in, h.SymbolSize, 1, "symbol info byte");
  return h;
}

// The fixed part is 4+4+1+3+4+4+4+4 = 28 bytes, matching kClassRefSize. The three lengths come
// before the three texts, so they must all be read first, and the texts taken in the same order.
void ReadClassRef(TImageReader& in, TwsClassRefs& refs) {
  const char* what = "a class reference";
  const qint32 classIndex = in.I32(what);
  const qint32 elementIndex = in.I32(what);
  const bool isMethod = in.U8(what) != 0;
  in.Skip(3, what);
  const qint32 classNameLength = in.I32(what);
  const qint32 elementNameLength = in.I32(what);
  const qint32 elementClassIndex = in.I32(what);
  const qint32 elementClassNameLength = in.I32(what);
  const QString className = in.Chars(classNameLength, "a class reference's class name");
  const QString elementName = in.Chars(elementNameLength, "a class reference's element name");
  const QString elementClassName = in.Chars(elementClassNameLength, "a class reference's declaring class name");
  refs.Add(classIndex, elementIndex, elementClassIndex, isMethod, className, elementName, elementClassName);
}

// The fixed part is 4+1+1+2+4 = 12 bytes, then the name. The unit is added only once the whole
// record has been read, so a truncated record adds no entry.
void ReadUsedUnit(TImageReader& in, TwsUsedUnits& units) {
  const char* what = "a used unit";
  const qint32 length = in.I32(what);
  const bool isDefault = in.U8(what) != 0;
  const bool isScript = in.U8(what) != 0;
  in.Skip(2, what);
  const qint32 declPos = in.I32(what);
  const QString name = in.Chars(length, "a used unit's name");
  TwsUsedUnit* u = units.Add();
  u->SetUnitName(name);
  u->SetIsDefault(isDefault);
  u->SetIsScript(isScript);
  u->SetDeclSourcePos(declPos);
}

// The fixed part is 4+4+1+1+2+4+4+4+8+8 = 40 bytes, followed by the two texts. The operation byte
// is cast unchecked here; ValidateLoadedCode refuses unknown values after the last record, so
// nothing may act on the code before then.
void ReadInstructionRecord(TImageReader& in, TwsScript& unit) {
  const char* what = "an instruction";
  const qint32 length1 = in.I32(what);
  const qint32 length2 = in.I32(what);
  const quint8 op = in.U8(what);
  const quint8 vByte = in.U8(what);
  const qint16 vSmallInt = in.I16(what);
  const qint32 debugInfo = in.I32(what);
  const qint32 vInteger = in.I32(what);
  const qint32 vInteger1 = in.I32(what);
  const qint64 save1 = in.I64(what);
  const qint64 save2 = in.I64(what);
  const QString s1 = in.Chars(length1, "an instruction's text");
  const QString s2 = in.Chars(length2, "an instruction's class name");
  TSimplifiedCode* r = unit.AppendInstruction(TInstruction(op));
  r->vByte = vByte;
  r->vSmallInt = vSmallInt;
  r->vDebugInfo = debugInfo;
  r->vInteger = vInteger;
  r->vInteger1 = vInteger1;
  r->vSave1 = save1;
  r->vSave2 = save2;
  r->vString = s1;
  r->vString2 = s2;
}

}  // namespace

// Replaces the unit's contents with those of the image, in the order the image stores them, then
// resolves class references, validates the code and marks the unit compiled. Failures inside leave
// as an internal error wherever they derive from Exception or std::exception. `declare` decides
// whether a class or form unit also defines its script class.
void TwsScript::ReadCompiledCode(const QByteArray& stream, bool declare) {
  // A copy: the stream may be this unit's own code stream, which clearing empties.
  const QByteArray data = stream;
  CheckMachine();
  // Tested before the first Clear(), so a load refused because the machine is running leaves the
  // present code in place.
  if (MachineRunning()) RaiseFatalError(QLatin1String(wsmsg::SLoadWhileRunning));
  // Class references are collected here and resolved only after the symbol info has been read and
  // the script class or form defined.
  TwsClassRefs classRefs(this);
  try {
    try {
      Clear();
      if (FScripter) FScripter->BeforeLoadCode();
      TImageReader in(data);
      const Header header = ReadHeader(in);
      for (qint32 i = 0; i < header.ClassRefs; ++i) ReadClassRef(in, classRefs);
      for (qint32 i = 0; i < header.UsedUnits; ++i) ReadUsedUnit(in, FUsedUnits);
      if (header.SymbolSize > 0) {
        ReadSymbolInfo(in.Bytes(header.SymbolSize, "the symbol info"), *FScriptInfo);
        // Behavior() has just been set by ReadSymbolInfo, so these two lines cannot move above it.
        if (declare && FScriptInfo->Behavior() == sbClass) DefineScriptClass();
        if (declare && FScriptInfo->Behavior() == sbForm) DefineScriptForm();
      }
      TwsClasses* classes = Classes();
      for (int i = 0; i < classRefs.Count(); ++i) {
        // A missing registry matters only when the image has class references; with none, the loop
        // body never runs and the load goes on.
        if (!classes)
          RaiseInternalError(QLatin1String(wsmsg::SImplicitClassRefError) +
                             FormatMessage(wsmsg::SNoClassRegistry, {classRefs.GetItem(i).FClassName}));
        classRefs.GetItem(i).CheckLoaded(*classes, InternalClass());
      }
      while (in.Position() < in.Size() - 1) ReadInstructionRecord(in, *this);
      PublishCode();
      // Must stay ahead of the library loading and of FCompiled: a jump outside the code is then
      // refused before the unit counts as compiled.
      ValidateLoadedCode(Code(), *FScriptInfo);
      if (FScripter)
        for (int i = 0; i < FUsedUnits.Count(); ++i)
          LoadLibrary(FUsedUnits.GetItem(i)->UnitName(), FUsedUnits.GetItem(i)->IsDefault());
      FSolvedAddressing = false;
      FCompiled = true;
      FSilentCompiled = true;
      FExpandedDebugInfo = true;
      FScriptInfo->RebuildRoutineDeclarations();
      // Native routines become methods of the native-library pseudo library again, as when
      // the unit was compiled.
      if (FScripter)
        for (int i = 0; i < FScriptInfo->Routines().Count(); ++i)
          if (TwsRoutineInfo* r = FScriptInfo->Routines().GetItem(i); !r->ExternalDll().isEmpty())
            wsPrepareExternalRoutine(this, r);
    } catch (const EwsInternalError&) {
      // Already an internal error with its own message, so it passes unchanged; the handlers below
      // wrap other exceptions, such as the reader's EReadError, in the "unable to read" message.
      throw;
    } catch (const Exception& e) {
      RaiseInternalError(FormatMessage(wsmsg::SUnableToReadStream, {e.Message()}));
    } catch (const std::exception& e) {
      RaiseInternalError(FormatMessage(wsmsg::SUnableToReadStream, {QString::fromLocal8Bit(e.what())}));
    }
  } catch (...) {
    // Nothing of a refused image stays behind: no half-declared class, no code that was not
    // checked.
    try {
      // A failure of this second Clear() is swallowed so that the original exception is the one
      // rethrown below.
      Clear();
    } catch (...) {
    }
    throw;
  }
  // The kept stream is written afresh from the loaded unit, not copied from the input, so
  // SaveCodeToStream returns the writer's form of the image.
  FCodeStream = WriteCompiledCode();
  if (TwsVirtualMachine* m = CurrentMachine()) m->FFastSolving = false;
}

void TwsScript::LoadCodeFromStream(const QByteArray& stream) { ReadCompiledCode(stream, true); }

// Compiles only when the unit is not yet compiled; after a load, FCompiled is set and the stream
// stored by ReadCompiledCode is returned at once.
QByteArray TwsScript::SaveCodeToStream() {
  if (!FCompiled) {
    if (FScripter) FScripter->CompileForImage(this);
    // The scripter compiles its current unit, which need not be this one.
    if (!FCompiled) Compile();
  }
  return FCodeStream;
}

void TwsScript::LoadCodeFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  const QByteArray data = file.readAll();
  file.close();
  LoadCodeFromStream(data);
}

void TwsScript::SaveCodeToFile(const QString& fileName) {
  // The image is complete before the file is touched, and the file is written beside its
  // target and moved over it: a failure leaves no half-written file.
  QByteArray image;
  try {
    image = SaveCodeToStream();
  } catch (const Exception&) {
    RaiseInternalError(FormatMessage(wsmsg::SUnableToSaveFile, {fileName}));
  }
  QSaveFile file(fileName);
  // The tests run in order, so a short write never reaches commit(), and a QSaveFile destroyed
  // without a commit discards its temporary file and leaves the target alone.
  if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit())
    RaiseInternalError(FormatMessage(wsmsg::SUnableToSaveFile, {fileName}));
}
