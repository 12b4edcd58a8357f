// Writing a unit's compiled-code image (`WriteCompiledCode`).
#include "engine/compiler/image_format.h"
#include "engine/compiler/image_stream.h"
#include "engine/compiler/image_symbols.h"
#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/vm/machine.h"

#include <QtEndian>

namespace {

// The counts and the symbol size must agree with what WriteCompiledCode appends next, in the order
// class references, used units, symbols. The header holds no instruction count; the instructions
// come last and run to the end of the image.
void WriteHeader(TImageWriter& w, qint32 classRefs, qint32 usedUnits, qint32 symbolSize) {
  w.Chars(wsimage::Signature());
  w.U8(wsimage::kVersion);
  w.U8(0);
  w.I32(classRefs);
  w.I32(usedUnits);
  w.I32(symbolSize);
  w.Zeros(28);
}

// Name lengths go in the fixed part and count characters, not bytes; the texts follow in the same
// order. The three zero bytes fill the flag out to four, so the next length starts at offset 12.
void WriteClassRef(TImageWriter& w, const TwsClassRef& r) {
  w.I32(r.FClassIndex);
  w.I32(r.FElementIndex);
  w.U8(r.FElementIsMethod ? 1 : 0);
  w.Zeros(3);
  w.I32(qint32(r.FClassName.size()));
  w.I32(qint32(r.FElementName.size()));
  w.I32(r.FElementClassIndex);
  w.I32(qint32(r.FElementClassName.size()));
  w.Chars(r.FClassName);
  w.Chars(r.FElementName);
  w.Chars(r.FElementClassName);
}

void WriteUsedUnit(TImageWriter& w, const TwsUsedUnit& u) {
  w.I32(qint32(u.UnitName().size()));
  w.U8(u.IsDefault() ? 1 : 0);
  w.U8(u.IsScript() ? 1 : 0);
  w.Zeros(2);
  w.I32(u.DeclSourcePos());
  w.Chars(u.UnitName());
}

// The handler is swapped for the reference on local copies, so the record in memory keeps its
// binding.
void WriteInstruction(TImageWriter& w, const TSimplifiedCode& r) {
  qint64 save1 = r.vSave1;
  qint64 save2 = r.vSave2;
  // A bound member access keeps its handler where the element reference was; the image
  // stores the reference binding saved.
  if ((r.OpCode == inCallProc || r.OpCode == inCallClassProc) && r.FElementRefSaved) {
    save1 = 0;
    save2 = qint64(r.FElementRef);
  }
  // The fixed part in one piece (an image holds hundreds of thousands of these).
  char fixed[wsimage::kInstructionSize];
  // Each offset is the previous one plus that field's width: the 16-bit value at 10 ends at 12,
  // the last 64-bit value at 32 ends at 40. The buffer starts uninitialised, so a gap would put
  // stray stack bytes into the image.
  qToLittleEndian<qint32>(qint32(r.vString.size()), fixed);
  qToLittleEndian<qint32>(qint32(r.vString2.size()), fixed + 4);
  // The operation gets one byte; a value above 255 would be cut to its low eight bits.
  fixed[8] = char(quint8(r.OpCode));
  fixed[9] = char(r.vByte);
  qToLittleEndian<qint16>(r.vSmallInt, fixed + 10);
  qToLittleEndian<qint32>(r.vDebugInfo, fixed + 12);
  qToLittleEndian<qint32>(r.vInteger, fixed + 16);
  qToLittleEndian<qint32>(r.vInteger1, fixed + 20);
  qToLittleEndian<qint64>(save1, fixed + 24);
  qToLittleEndian<qint64>(save2, fixed + 32);
  static_assert(wsimage::kInstructionSize == 40);
  w.Bytes(QByteArrayView(fixed, sizeof fixed));
  w.Chars(r.vString);
  w.Chars(r.vString2);
}

}  // namespace

// Walks classes, units and code twice, first to add up the size and then to write, so a change to
// a record's layout must be made in both passes.
QByteArray TwsScript::WriteCompiledCode() {
  try {
    ExpandDebugInfo(false);
    const QByteArray symbols = WriteSymbolInfo(*FScriptInfo);
    QByteArray image;
    TImageWriter w(image);
    TwsClasses* classes = Classes();
    // Without a class list the count is 0, which keeps the loops below from touching the null
    // pointer.
    const int classCount = classes ? classes->Count() : 0;
    // The image is taken in one piece instead of being copied as it grows.
    qsizetype size = wsimage::kHeaderSize + symbols.size();
    // Text is reckoned at two bytes per character: names of 4, 5 and 0 characters add 18 bytes to
    // the fixed part.
    for (int i = 0; i < classCount; ++i)
      if (const TwsClassRef* ref = classes->GetItem(i)->ImplicitClassRef())
        size += wsimage::kClassRefSize + 2 * (ref->FClassName.size() + ref->FElementName.size() + ref->FElementClassName.size());
    for (int i = 0; i < FUsedUnits.Count(); ++i) size += wsimage::kUsedUnitSize + 2 * FUsedUnits.GetItem(i)->UnitName().size();
    for (const TSimplifiedCode* r = Code().First(); r; r = r->Next)
      size += wsimage::kInstructionSize + 2 * (r->vString.size() + r->vString2.size());
    image.reserve(size);
    // Counted through IsImplicit, while the records are written through ImplicitClassRef; both
    // must pick the same classes or the header's count is wrong.
    qint32 implicitCount = 0;
    for (int i = 0; i < classCount; ++i)
      if (classes->GetItem(i)->IsImplicit()) ++implicitCount;
    WriteHeader(w, implicitCount, FUsedUnits.Count(), qint32(symbols.size()));
    for (int i = 0; i < classCount; ++i)
      if (const TwsClassRef* ref = classes->GetItem(i)->ImplicitClassRef()) WriteClassRef(w, *ref);
    for (int i = 0; i < FUsedUnits.Count(); ++i) WriteUsedUnit(w, *FUsedUnits.GetItem(i));
    w.Bytes(symbols);
    for (const TSimplifiedCode* r = Code().First(); r; r = r->Next) WriteInstruction(w, *r);
    return image;
  } catch (const EwsInternalError&) {
    // Leaves with its own text instead of being wrapped in the stream message.
    throw;
  } catch (const Exception& e) {
    RaiseInternalError(FormatMessage(wsmsg::SUnableToWriteStream, {e.Message()}));
  } catch (const std::exception& e) {
    RaiseInternalError(FormatMessage(wsmsg::SUnableToWriteStream, {QString::fromLocal8Bit(e.what())}));
  }
}
