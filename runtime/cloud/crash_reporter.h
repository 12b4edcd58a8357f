// TCrashReporter: unhandled exceptions and failed scripts as small JSON reports in "crash-queue"
// under the documents folder, uploaded one at a time to "Diagnostics/CrashReport" while a session
// token is set and deleted once the service accepts them. Identical reports within 60 seconds are
// dropped, a process writes at most 10, the folder keeps at most 40. Reporting never fails its
// caller. QUORVEL_CRASH_UPLOAD=0 keeps every report on disk (reports carry e-mail, ids and source
// lines).
#pragma once

#include "platform/rtl/exceptions.h"

#include <QString>
#include <QDateTime>
#include <QStringList>

inline constexpr int kMaxCrashReportsPerProcess = 10;
inline constexpr int kMaxCrashQueueFiles = 40;
inline constexpr qint64 kCrashDuplicateWindowSeconds = 60;

class TCrashReporter {
public:
  TCrashReporter() = delete;

  // nullptr does nothing.
  static void CaptureUnhandled(const Exception* e);
  static void CaptureScriptError(const QString& message);
  static void FlushPending();

  static QString CrashQueueFolder();
  // Writes one report; the path of the file written, or empty when none was.
  static QString WriteCrashReport(const QString& kind, const QString& exceptionClass, const QString& message);
  static QString BuildCrashReportJson(const QString& reportId, const QString& kind, const QString& exceptionClass,
                                      const QString& message);
  static QString ReportKindOf(const QString& message);
  static QString ExceptionClassOf(const QString& message);
  static bool IsSyntaxError(const QString& message);
  static bool IsDuplicateReport(const QString& key);
  static void PruneCrashQueue();
  static void EnqueueUpload(const QString& path);
  // "2026-01-02T03:04:05.678+03:00" or "...Z".
  static QString FormatOccurredAt(const QDateTime& local);
  static bool UploadsEnabled();

  // Forgets the per-process state (count, last report, queue): for tests.
  static void ResetForTesting();
  static bool UploadInFlight();
  static QStringList PendingUploads();

private:
  static void PumpUploads();
  static void UploadFinished(bool accepted);
};
