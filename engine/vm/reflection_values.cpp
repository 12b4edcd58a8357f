// The host handler interface for reflection values: returning a run-time typed host value,
// writing one back into a variable argument, and the record wrappers the machine makes for
// record values.
#include "engine/registry/record_wrapper.h"
#include "engine/values/conversions.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/typeinfo/rtti.h"

#include <algorithm>
#include <limits>

namespace {

bool IsOrdinalKind(TTypeKind kind) {
  switch (kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkInt64:
      return true;
    default:
      return false;
  }
}

// The ordinal of an ordinal value. A 64-bit unsigned value keeps its bits; a character held
// as text is its first code unit.
qint64 OrdinalOf(const TValue& value) {
  const Variant& v = value.AsVariant();
  if (v.VType() == varUInt64) return qint64(v.VUInt64());
  if ((value.Kind() == TTypeKind::tkChar || value.Kind() == TTypeKind::tkWChar) && VarIsStr(v)) {
    const QString text = VarToStr(v);
    return text.isEmpty() ? 0 : text.at(0).unicode();
  }
  return value.AsOrdinal();
}

// The bits of a set value, as many bytes as the set type has (1, 2, else 4).
quint32 SetBitsOf(const TValue& value) {
  const quint32 mask = quint32(value.AsOrdinal());
  const qint32 size = value.TypeInfo() ? value.TypeInfo()->Size() : 4;
  quint8 bytes[4] = {};
  IntegerToSet(bytes, mask, size);
  return SetToInteger(bytes, size);
}

}  // namespace

TwsRecordWrappers& TwsVirtualMachine::RecordWrappers() {
  if (!FRecordWrappers) FRecordWrappers = std::make_unique<TwsRecordWrappers>();
  return *FRecordWrappers;
}

int TwsVirtualMachine::RecordWrapperCount() const { return FRecordWrappers ? FRecordWrappers->Count() : 0; }

Variant TwsVirtualMachine::ReflectionValueToVar(const TValue& value) {
  const TTypeKind kind = value.Kind();
  if (kind == TTypeKind::tkRecord) {
    TGenericRecordWrapper* w = RecordWrappers().Adopt(std::make_unique<TGenericRecordWrapper>(value));
    return ObjectToVar(static_cast<TwsRecordWrapper*>(w), TGenericRecordWrapper::HostClass());
  }
  if (kind == TTypeKind::tkClass) return HostObjectToVar(value.AsObject());
  if (IsBooleanType(value.TypeInfo())) return Variant(value.AsBoolean());
  if (IsOrdinalKind(kind)) return Variant(OrdinalOf(value));
  if (kind == TTypeKind::tkSet) return Variant(qint32(SetBitsOf(value)));
  return value.ToVariant();
}

void TwsVirtualMachine::ReturnOutputArgValue(const TValue& value) { ReturnOutputArg(ReflectionValueToVar(value)); }

void TwsVirtualMachine::SetInputArgValue(int index, const TValue& value) {
  const TTypeKind kind = value.Kind();
  Variant v;
  if (kind == TTypeKind::tkClass) {
    v = HostObjectToVar(value.AsObject());
  } else if (IsBooleanType(value.TypeInfo())) {
    // A Boolean variable stays a Boolean: as the number 1 it would no longer equal True.
    v = Variant(value.AsBoolean());
  } else if (IsOrdinalKind(kind)) {
    const qint64 n = OrdinalOf(value);
    const bool narrow = kind == TTypeKind::tkInteger || kind == TTypeKind::tkChar || kind == TTypeKind::tkWChar;
    if (narrow && n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
      v = Variant(qint32(n));
    else
      v = Variant(n);
  } else if (kind == TTypeKind::tkRecord) {
    v = ReflectionValueToVar(value);
  } else {
    v = value.ToVariant();
  }
  SetInputArg(index, v);
}

// ---- freeing the wrappers a run no longer refers to ----

void TwsVirtualMachine::MarkRecordWrapperRoots(bool followLiveReferences) {
  TwsRecordWrappers& pool = *FRecordWrappers;
  // Slots below the top belong to live frames, so their references lead to live values;
  // slots above it may hold references left behind by finished frames and are read as they
  // stand.
  const int live = std::clamp(FStackTop, 0, int(FStackSize));
  pool.Mark(std::span<const Variant>(FProcStack, size_t(live)), followLiveReferences);
  pool.Mark(std::span<const Variant>(FProcStack + live, size_t(FStackSize - live)), false);
  pool.Mark(std::span<const Variant>(FTempStack, size_t(std::clamp(FTempStackTop, 0, int(kTempStackSize)))),
            followLiveReferences);
  pool.Mark(FCurrentOleObject, false);
}

void TwsVirtualMachine::CollectRecordWrappersAfterRun(const Variant* result, const QList<Variant>* args) noexcept {
  if (!FRecordWrappers || FRecordWrappers->Count() == 0) return;
  try {
    MarkRecordWrapperRoots(false);
    if (result) FRecordWrappers->Mark(*result, false);
    if (args) FRecordWrappers->Mark(std::span<const Variant>(args->constData(), size_t(args->size())), false);
    FRecordWrappers->Sweep();
  } catch (...) {
    // Out of memory while marking: keep every wrapper rather than free one still in use.
    FRecordWrappers->ClearMarks();
  }
  FCollectRecordWrappersAt = std::max(kMinRecordWrapperCollection, 2 * FRecordWrappers->Count());
}

void TwsVirtualMachine::CollectRecordWrappersDuringRun() noexcept {
  if (!FRecordWrappers || FRecordWrappers->Count() < FCollectRecordWrappersAt || FNestedExecutions > 0) return;
  try {
    MarkRecordWrapperRoots(true);
    FRecordWrappers->Sweep();
  } catch (...) {
    FRecordWrappers->ClearMarks();
  }
  FCollectRecordWrappersAt = std::max(kMinRecordWrapperCollection, 2 * FRecordWrappers->Count());
}
