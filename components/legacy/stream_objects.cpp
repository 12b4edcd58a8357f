/*
 * Gives scripts the position, size, seek and copy operations of any stream, and adds whole-content
 * loading and saving for memory streams. The described members reach the real stream through the
 * virtual Stream(), so a new stream class only has to supply that one method to inherit them.
 * StaticClass() ties each class to its script name, its parent and its QvDescribe function.
 */
#include "components/legacy/stream_objects.h"

#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/builder.h"

#include <QFile>

void TMemoryStreamObject::LoadFromFile(const QString& fileName) {
  QFile f(fileName);
  // The error is raised before SetBytes, so a file that cannot be opened leaves the present
  // content untouched.
  if (!f.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
  SetBytes(f.readAll());
}

void TMemoryStreamObject::SaveToFile(const QString& fileName) { Paths::WriteFileAtomicOrRaise(fileName, Bytes()); }

const TClassInfo* TStreamObject::StaticClass() {
  static TClassInfo info(QStringLiteral("TStream"), [] { return TObject::StaticClass(); }, &TStreamObject::QvDescribe);
  return &info;
}

void TStreamObject::QvDescribe(TClassInfo& qvInfo) {
  using T = TStreamObject;
  TClassBuilder<T> b(qvInfo);
  // No constructor is described here because Stream() is pure virtual and the class cannot be
  // instantiated.
  b.Begin()
      .Property("Position", [](T& s) { return s.Stream().Position(); }, [](T& s, qint64 p) { s.Stream().SetPosition(p); })
      .Property("Size", [](T& s) { return s.Stream().Size(); }, [](T& s, qint64 n) { s.Stream().SetSize(n); })
      .Method("Seek", [](T& s, qint64 offset, qint32 origin) {
        // Origin 1 counts from the current position and 2 from the end. Any other number, such as
        // 0 or 7, counts from the beginning, so a wrong origin raises no error at this point.
        return s.Stream().Seek(offset, origin == 1 ? soCurrent : origin == 2 ? soEnd : soBeginning);
      })
      .Params({"Offset", "Origin"})
      .Method("CopyFrom", [](T& s, TStreamObject* source, qint64 count) {
        // A null source copies nothing and reports 0 bytes.
        return source ? s.Stream().CopyFrom(source->Stream(), count) : qint64(0);
      })
      .Params({"Source", "Count"});
}

const TClassInfo* TMemoryStreamObject::StaticClass() {
  static TClassInfo info(QStringLiteral("TMemoryStream"), [] { return TStreamObject::StaticClass(); },
                         &TMemoryStreamObject::QvDescribe);
  return &info;
}

void TMemoryStreamObject::QvDescribe(TClassInfo& qvInfo) {
  using T = TMemoryStreamObject;
  TClassBuilder<T> b(qvInfo);
  b.Begin()
      .Method("Clear", [](T& s) { s.Clear(); })
      .Method("LoadFromFile", [](T& s, const QString& f) { s.LoadFromFile(f); })
      .Params({"FileName"})
      .Method("SaveToFile", [](T& s, const QString& f) { s.SaveToFile(f); })
      .Params({"FileName"})
      .Method("LoadFromStream", [](T& s, TStreamObject* source) {
        // A null source leaves the content as it is, without an error.
        if (source) s.TMemoryStream::LoadFromStream(source->Stream());
      })
      .Params({"Stream"})
      .Method("SaveToStream", [](T& s, TStreamObject* target) {
        if (target) s.TMemoryStream::SaveToStream(target->Stream());
      })
      .Params({"Stream"})
      .Constructor("Create", [] { return new TMemoryStreamObject; });
}

void QvRegisterStreamObjectClasses() {
  RegisterClasses({TStreamObject::StaticClass(), TMemoryStreamObject::StaticClass()});
}
