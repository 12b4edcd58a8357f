/*
 * Turns error messages into JSON files and sends those files one at a time. The two Capture
 * methods lead to WriteCrashReport, which drops repeats, counts the report against the process
 * limit, writes the file, prunes the folder and queues the path. PumpUploads posts one queued
 * file, and its callbacks end in UploadFinished, which frees the slot and pumps again, so the
 * queue drains itself. Both halves share the TReporterState behind State(), whose fields are read
 * and written under its Lock.
 */
#include "runtime/cloud/crash_reporter.h"

#include "platform/os/paths.h"
#include "runtime/cloud/api_client.h"
#include "runtime/cloud/api_reply.h"
#include "runtime/cloud/app_config.h"
#include "runtime/cloud/app_session.h"
#include "runtime/cloud/notification_service.h"
#include "runtime/cloud/project_runner.h"
#include "runtime/cloud/runtime_clock.h"
#include "runtime/core/error_translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>

#include <mutex>

namespace {

// Current is the path being sent, already taken out of Uploads, so a check for a busy file has to
// look at both.
struct TReporterState {
  std::recursive_mutex Lock;
  QStringList Uploads;
  bool Uploading = false;
  QString Current;
  int Count = 0;
  QString LastKey;
  bool HasLast = false;
  qint64 LastMs = 0;
  bool RequeueDone = false;  // the folder's other files were queued once after a success
};

TReporterState& State() {
  static TReporterState state;
  return state;
}

bool ContainsPath(const QStringList& list, const QString& path) { return list.contains(path, Qt::CaseInsensitive); }

bool ContainsAny(const QString& text, std::initializer_list<const char*> parts) {
  for (const char* p : parts)
    if (text.contains(QString::fromUtf8(p)))
      return true;
  return false;
}

QStringList QueueFiles() {
  QDir dir(TCrashReporter::CrashQueueFolder());
  if (!dir.exists())
    return {};
  QStringList out;
  for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
    out << info.absoluteFilePath();
  return out;
}

}  // namespace

QString TCrashReporter::CrashQueueFolder() { return Paths::Combine(Paths::DocumentsDir(), QStringLiteral("crash-queue")); }

// A trimmed value of 0 turns uploads off; unset, empty or "false" leaves them on.
bool TCrashReporter::UploadsEnabled() { return qEnvironmentVariable("QUORVEL_CRASH_UPLOAD").trimmed() != QLatin1String("0"); }

// The last test reads the message as given, so the mixed-case Turkish spelling matches whatever
// the upper-casing does to its letters.
bool TCrashReporter::IsSyntaxError(const QString& message) {
  const QString upper = Qv::AsciiUpper(message);
  return upper.contains(QLatin1String("SYNTAX ERROR")) || upper.contains(QString::fromUtf8("SÖZDIZIMI HATASI")) ||
         upper.contains(QLatin1String("SOZDIZIMI HATASI")) || message.contains(QString::fromUtf8("Sözdizimi hatası"));
}

// Matching is case-sensitive and the validate list goes first: "[Compile] unknown property X" is
// script_validate, not script_compile.
QString TCrashReporter::ReportKindOf(const QString& message) {
  if (ContainsAny(message, {"[Validate]", "[Doğrulama]", "[Dogrulama]", "unknown property", "Unknown property",
                            "tanımsız property", "tanimsiz property"}))
    return QStringLiteral("script_validate");
  if (ContainsAny(message, {"[Compile]", "[Derleme]", "could not be compiled", "could not be loaded", "derlenemedi",
                            "yüklenemedi", "yuklenemedi"}))
    return QStringLiteral("script_compile");
  return QStringLiteral("script_runtime");
}

// Takes the text before the first ": " when it is an identifier of two or more characters starting
// with E. "EDivByZero: Division by zero" gives EDivByZero; "[HATA] EFoo: bar" gives an empty
// string, because that part starts with a bracket.
QString TCrashReporter::ExceptionClassOf(const QString& message) {
  const qsizetype at = message.indexOf(QLatin1String(": "));
  if (at < 1)
    return QString();
  const QString name = message.left(at).trimmed();
  if (name.size() <= 1 || !name.startsWith(QLatin1Char('E')))
    return QString();
  for (QChar c : name) {
    const ushort u = c.unicode();
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
    if (!ok)
      return QString();
  }
  return name;
}

// Remembers just the last key, so A, B, A counts as three reports. The age is cut to whole
// seconds: 59,999 ms is 59 and still a repeat, 60,000 ms is not. A repeat leaves LastMs alone, so
// the window runs from the first report and a steady stream of errors gets through once per
// window.
bool TCrashReporter::IsDuplicateReport(const QString& key) {
  TReporterState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.Lock);
  const qint64 now = TQvRuntimeClock::NowMs();
  if (s.HasLast && key == s.LastKey && (now - s.LastMs) / 1000 < kCrashDuplicateWindowSeconds)
    return true;
  s.LastKey = key;
  s.HasLast = true;
  s.LastMs = now;
  return false;
}

QString TCrashReporter::FormatOccurredAt(const QDateTime& local) {
  QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  const int offset = local.offsetFromUtc();
  if (offset == 0)
    return text + QLatin1Char('Z');
  // The sign is written separately, so the parts come from the absolute offset: -12600 seconds is
  // 210 minutes and gives "-03:30".
  const int minutes = qAbs(offset) / 60;
  text += offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
  text += QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
  return text;
}

QString TCrashReporter::BuildCrashReportJson(const QString& reportId, const QString& kind, const QString& exceptionClass,
                                             const QString& message) {
  const TQvTranslatedLog log = Qv::TranslateEngineMessage(message);
  QString deviceId;
  // Reading the device id may have to create its file, and that can throw. The report is then
  // built with an empty deviceId instead of being lost.
  try {
    deviceId = TNotificationService::GetOrCreateDeviceId();
  } catch (...) {
  }
  JsonObject report;
  report.AddString(QStringLiteral("reportId"), reportId);
  report.AddString(QStringLiteral("occurredAt"), FormatOccurredAt(TQvRuntimeClock::Now()));
  report.AddString(QStringLiteral("kind"), kind);
  report.AddString(QStringLiteral("exceptionClass"), exceptionClass);
  report.AddString(QStringLiteral("message"), message);
  report.AddString(QStringLiteral("summary"), log.Summary);
  report.AddString(QStringLiteral("position"), log.Position);
  report.AddString(QStringLiteral("appVersion"), GAppVersion);
  report.AddString(QStringLiteral("platform"), QStringLiteral("Linux"));
  report.AddString(QStringLiteral("osVersion"), QSysInfo::prettyProductName() + QStringLiteral(" (") +
                                                    QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion() +
                                                    QLatin1Char(')'));
  report.AddString(QStringLiteral("deviceId"), deviceId);
  report.AddString(QStringLiteral("userGuid"), GRunUserGuid);
  report.AddString(QStringLiteral("userEmail"), GSessionEmail);
  report.AddString(QStringLiteral("firmGuid"), ProjectRunner().CurrentFirmGuid());
  report.AddString(QStringLiteral("projectGuid"), ProjectRunner().CurrentProjectGuid());
  report.AddString(QStringLiteral("projectName"), ProjectRunner().CurrentProjectName());
  return report.ToJson(JsonStyle::Escaped);
}

// The key holds the project, so the same error in another project is a new report. Repeats are
// dropped before the count is raised and cost nothing, while a report whose write fails has still
// used one of the process's slots.
QString TCrashReporter::WriteCrashReport(const QString& kind, const QString& exceptionClass, const QString& message) {
  const QString key = kind + QLatin1Char('|') + exceptionClass + QLatin1Char('|') + message + QLatin1Char('|') +
                      ProjectRunner().CurrentProjectGuid();
  if (IsDuplicateReport(key))
    return QString();
  {
    TReporterState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.Lock);
    if (s.Count >= kMaxCrashReportsPerProcess)
      return QString();
    ++s.Count;
  }
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const QString text = BuildCrashReportJson(id, kind, exceptionClass, message);
  const QString path = Paths::Combine(CrashQueueFolder(), id + QStringLiteral(".json"));
  if (!Paths::ForceDirectories(CrashQueueFolder()) || !Paths::WriteFileAtomic(path, text.toUtf8()))
    return QString();
  PruneCrashQueue();
  // Without a token the file waits on disk for FlushPending or for the requeue in UploadFinished.
  if (!SessionToken().isEmpty())
    EnqueueUpload(path);
  return path;
}

// Deletes the oldest file by modification time, one per pass, until the limit holds: 42 files take
// two passes. Names are random GUIDs, so the name order from QueueFiles says nothing about age.
// Files queued or being sent are skipped, and if those are all that remain the loop stops above
// the limit.
void TCrashReporter::PruneCrashQueue() {
  QStringList files = QueueFiles();
  int count = int(files.size());
  TReporterState& s = State();
  while (count > kMaxCrashQueueFiles) {
    QString oldest;
    QDateTime oldestTime;
    {
      std::lock_guard<std::recursive_mutex> guard(s.Lock);
      for (const QString& f : files) {
        if (ContainsPath(s.Uploads, f) || f.compare(s.Current, Qt::CaseInsensitive) == 0)
          continue;
        const QFileInfo info(f);
        if (!info.exists())
          continue;
        const QDateTime t = info.lastModified();
        if (oldest.isEmpty() || t < oldestTime) {
          oldest = f;
          oldestTime = t;
        }
      }
    }
    if (oldest.isEmpty())
      break;
    QFile::remove(oldest);
    // Dropped from the list even if the delete failed, so the next pass picks another file.
    files.removeAll(oldest);
    --count;
  }
}

void TCrashReporter::EnqueueUpload(const QString& path) {
  if (path.isEmpty() || !QFile::exists(path))
    return;
  {
    TReporterState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.Lock);
    if (!ContainsPath(s.Uploads, path) && path.compare(s.Current, Qt::CaseInsensitive) != 0)
      s.Uploads << path;
  }
  PumpUploads();
}

// Taking the path and setting Uploading happen under one lock, so a second call finds the slot
// taken and returns. With no token or with uploads off, the queue is left as it is.
void TCrashReporter::PumpUploads() {
  if (SessionToken().isEmpty() || !UploadsEnabled())
    return;
  QString file;
  {
    TReporterState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.Lock);
    if (s.Uploading || s.Uploads.isEmpty())
      return;
    file = s.Uploads.takeFirst();
    s.Current = file;
    s.Uploading = true;
  }
  QFile f(file);
  // An unreadable file gives up the slot at once, and UploadFinished moves on to the next path.
  if (!f.open(QIODevice::ReadOnly))
    return UploadFinished(false);
  const QString text = QString::fromUtf8(f.readAll());
  f.close();
  TApiClient::PostJsonQuiet(
      QStringLiteral("Diagnostics/CrashReport"), text,
      [file](const JsonValue* reply) {
        const bool accepted = ReadApiEnvelope(reply).Status;
        // The file has to be gone before UploadFinished runs, or its scan of the folder would
        // queue the accepted report again.
        if (accepted && QFile::exists(file))
          QFile::remove(file);
        UploadFinished(accepted);
      },
      [](const QString&, int) { UploadFinished(false); });
}

// A failed file leaves the queue but stays on disk. The folder is queued again just once per
// process, so a report the service keeps refusing cannot circle forever.
void TCrashReporter::UploadFinished(bool accepted) {
  bool requeue = false;
  {
    TReporterState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.Lock);
    s.Uploading = false;
    s.Current.clear();
    // A success means the service is reachable again: the reports that failed before go once more.
    if (accepted && !s.RequeueDone) {
      s.RequeueDone = true;
      requeue = true;
    }
  }
  if (requeue) {
    TReporterState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.Lock);
    for (const QString& f : QueueFiles())
      if (!ContainsPath(s.Uploads, f))
        s.Uploads << f;
  }
  PumpUploads();
}

void TCrashReporter::CaptureUnhandled(const Exception* e) {
  if (!e)
    return;
  try {
    const QString cls = e->ClassName();
    // The class is passed directly: ExceptionClassOf would find none behind the "[HATA] " prefix.
    WriteCrashReport(QStringLiteral("unhandled"), cls, QStringLiteral("[HATA] ") + cls + QStringLiteral(": ") + e->Message());
  } catch (...) {
  }
}

void TCrashReporter::CaptureScriptError(const QString& message) {
  try {
    if (message.trimmed().isEmpty() || IsSyntaxError(message))
      return;
    WriteCrashReport(ReportKindOf(message), ExceptionClassOf(message), message);
  } catch (...) {
  }
}

void TCrashReporter::FlushPending() {
  try {
    if (SessionToken().isEmpty() || !QDir(CrashQueueFolder()).exists())
      return;
    // The first call can start an upload; the other paths wait in Uploads, and EnqueueUpload skips
    // those already there or being sent.
    for (const QString& f : QueueFiles())
      EnqueueUpload(f);
  } catch (...) {
  }
}

void TCrashReporter::ResetForTesting() {
  TReporterState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.Lock);
  s.Uploads.clear();
  s.Uploading = false;
  s.Current.clear();
  s.Count = 0;
  s.LastKey.clear();
  s.HasLast = false;
  s.LastMs = 0;
  s.RequeueDone = false;
}

bool TCrashReporter::UploadInFlight() {
  TReporterState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.Lock);
  return s.Uploading;
}

// A copy taken under the lock; the file being sent is not in it.
QStringList TCrashReporter::PendingUploads() {
  TReporterState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.Lock);
  return s.Uploads;
}
