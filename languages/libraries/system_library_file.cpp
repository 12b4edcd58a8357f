// The buffered text file of script file variables.
#include "languages/libraries/system_library_file.h"

#include "engine/values/host_objects.h"
#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr char kCtrlZ = 26;

// The result code of a failed open.
int OpenErrorCode(const QFile& file, bool mustExist) {
  const QFileInfo info(file.fileName());
  // Checked before the directory test, since an empty name has no directory to look at.
  if (file.fileName().isEmpty()) return 2;
  if (!info.dir().exists()) return 3;
  // Append can come here without having tried to open a missing file, so error() would say nothing
  // useful. Rewrite passes false because a missing file is no failure for it.
  if (mustExist && !info.exists()) return 2;
  if (info.isDir()) return 5;
  switch (file.error()) {
    case QFileDevice::PermissionsError:
      return 5;
    case QFileDevice::ResourceError:
      return 4;
    default:
      return 5;
  }
}

}  // namespace

// The limit counts UTF-16 units: 259 pass and 260 raise.
TFileClass::TFileClass(const QString& fileName) : FName(fileName) {
  if (fileName.size() > kMaxNameLength) RaiseIoError(3);
  FFile.setFileName(fileName);
}

TFileClass::~TFileClass() {
  // Unregistering comes first so that it happens even when Close raises.
  TwsLiveObjects::Unregister(this);
  try {
    Close();
  } catch (...) {
    // Destruction never raises; what could not be written is lost with the file object.
  }
}

QString TFileClass::IoErrorText(int code) {
  switch (code) {
    case 2:
      return QStringLiteral("File not found");
    case 3:
      return QStringLiteral("Invalid filename");
    case 4:
      return QStringLiteral("Too many open files");
    case 5:
      return QStringLiteral("File access denied");
    case 100:
      return QStringLiteral("Read beyond end of file");
    case 101:
      return QStringLiteral("Disk full");
    case 106:
      return QStringLiteral("Invalid numeric input");
    default:
      // Codes 103 to 105, raised by the mode checks, have no text of their own and end up here.
      return QStringLiteral("I/O error %1").arg(code);
  }
}

void TFileClass::RaiseIoError(int code) { throw EInOutError(IoErrorText(code), code); }

void TFileClass::Reset() {
  Close();
  if (FName.isEmpty() || !FFile.open(QIODevice::ReadOnly)) RaiseIoError(OpenErrorCode(FFile, true));
  if (QFileInfo(FName).isDir()) {
    // FMode is still fmClosed, so Close would return at once; the QFile has to be closed directly.
    // The same holds for the failure paths in Append.
    FFile.close();
    RaiseIoError(5);
  }
  FMode = TFileMode::fmInput;
  FBuffer.clear();
  FBufPos = 0;
  FDecoder.resetState();
}

void TFileClass::Rewrite() {
  // Pending output of the earlier opening is written here; if that fails, 101 is raised and the
  // file is not truncated.
  Close();
  if (FName.isEmpty() || !FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
    RaiseIoError(OpenErrorCode(FFile, false));
  FMode = TFileMode::fmOutput;
  FBuffer.clear();
  FBufPos = 0;
  FEncoder.resetState();
}

void TFileClass::Append() {
  Close();
  // ReadWrite keeps the contents and lets the tail be read, whereas WriteOnly alone would
  // truncate. It would also create a missing file, hence the exists test before it.
  if (FName.isEmpty() || !QFileInfo::exists(FName) || !FFile.open(QIODevice::ReadWrite))
    RaiseIoError(OpenErrorCode(FFile, true));
  // A Ctrl+Z in the last 128 bytes ends the text: the file is cut off at the first one there.
  const qint64 size = FFile.size();
  // For 300 bytes the tail starts at 172; a Ctrl+Z at tail index 10 cuts the file to 182 bytes.
  const qint64 tailStart = qMax<qint64>(0, size - kBufferSize);
  if (FFile.seek(tailStart)) {
    const QByteArray tail = FFile.read(size - tailStart);
    const qsizetype z = tail.indexOf(kCtrlZ);
    if (z >= 0 && !FFile.resize(tailStart + z)) {
      FFile.close();
      RaiseIoError(5);
    }
  }
  if (!FFile.seek(FFile.size())) {
    FFile.close();
    RaiseIoError(5);
  }
  FMode = TFileMode::fmOutput;
  FBuffer.clear();
  FBufPos = 0;
  FEncoder.resetState();
}

// A write failure is only remembered until the file is closed and the mode reset, then raised as
// 101. A second Close, such as the destructor's, therefore finds nothing to do.
void TFileClass::Close() {
  if (FMode == TFileMode::fmClosed) return;
  const bool output = FMode == TFileMode::fmOutput;
  bool failed = false;
  if (output && !FBuffer.isEmpty()) failed = FFile.write(FBuffer) != FBuffer.size();
  FBuffer.clear();
  FBufPos = 0;
  if (output && !FFile.flush()) failed = true;
  FFile.close();
  FMode = TFileMode::fmClosed;
  if (failed) RaiseIoError(101);
}

void TFileClass::CheckInput() const {
  if (FMode == TFileMode::fmClosed) RaiseIoError(103);
  if (FMode != TFileMode::fmInput) RaiseIoError(104);
}

void TFileClass::CheckOutput() const {
  if (FMode == TFileMode::fmClosed) RaiseIoError(103);
  if (FMode != TFileMode::fmOutput) RaiseIoError(105);
}

void TFileClass::FlushBuffer() {
  if (FBuffer.isEmpty()) return;
  // The buffer is emptied before writing, so after a failure Close does not write the same bytes
  // again.
  const QByteArray pending = std::exchange(FBuffer, QByteArray());
  if (FFile.write(pending) != pending.size()) RaiseIoError(101);
}

void TFileClass::Write(const QString& text) {
  CheckOutput();
  const QByteArray bytes = FEncoder.encode(text);
  for (qsizetype i = 0; i < bytes.size();) {
    // With 100 bytes pending and 60 to write, 28 fill the buffer, it is flushed, and 32 stay
    // pending. The buffer is always below 128 here, so each pass makes progress.
    const qsizetype take = qMin<qsizetype>(kBufferSize - FBuffer.size(), bytes.size() - i);
    FBuffer.append(bytes.constData() + i, take);
    i += take;
    if (FBuffer.size() >= kBufferSize) FlushBuffer();
  }
}

void TFileClass::WriteLn(const QString& text) {
  Write(text);
  Write(QStringLiteral("\r\n"));
}

int TFileClass::PeekByte() {
  if (FBufPos >= FBuffer.size()) {
    FBuffer = FFile.read(kBufferSize);
    FBufPos = 0;
    if (FBuffer.isEmpty()) return -1;
  }
  // The unsigned cast keeps byte 255 apart from the -1 that marks the end.
  return quint8(FBuffer[FBufPos]);
}

bool TFileClass::Eof() {
  CheckInput();
  const int c = PeekByte();
  return c < 0 || c == kCtrlZ;
}

QString TFileClass::ReadLn() {
  CheckInput();
  QByteArray line;
  for (;;) {
    const int c = PeekByte();
    // The Ctrl+Z is not taken, so Eof stays true and further calls return empty text.
    if (c < 0 || c == kCtrlZ) break;
    ++FBufPos;
    if (c == '\n') break;
    line.append(char(c));
  }
  if (line.endsWith('\r')) line.chop(1);
  // Decoding the whole line at once keeps multi-byte characters intact across buffer refills.
  return FDecoder.decode(line);
}

qint32 TFileClass::FilePos() const {
  if (FMode == TFileMode::fmClosed) RaiseIoError(103);
  // Output adds the pending bytes; input subtracts those read ahead but not yet taken. With 256
  // bytes read and 10 of the last 128 taken, the position is 138, which gives record 1.
  const qint64 pos = FMode == TFileMode::fmOutput ? FFile.pos() + FBuffer.size()
                                                  : FFile.pos() - (FBuffer.size() - FBufPos);
  return qint32(pos / kBufferSize);
}

qint32 TFileClass::FileSize() const {
  if (FMode == TFileMode::fmClosed) RaiseIoError(103);
  const qint64 size = FFile.size() + (FMode == TFileMode::fmOutput ? FBuffer.size() : 0);
  return qint32(size / kBufferSize);
}
