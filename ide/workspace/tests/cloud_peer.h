#pragma once
// The local cloud for the panel tests: one quorvel-cloud process per test program (seeded from
// tests/data/seed.json: dev@example.com, firm F, project P with units Main and Form1 and the
// tables Orders (2 rows) and one whose name is SQL), the IDE's client pointed at it and signed in.

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace cloudpeer {

inline const QString kFirm = QStringLiteral("F1000000-0000-4000-8000-00000000000A");
inline const QString kProject = QStringLiteral("E1000000-0000-4000-8000-0000000000A1");

struct TSeenRequest {
    QString Method, Path, Query, Body;
    QByteArray Bytes; // the logged body as bytes
    QHash<QString, QString> Headers; // lower-case names
    int Status = 0;
};

// Starts the service when needed, resets its store and signs the client in; false with error.
bool Prepare(QString& AError);
// The requests under /services/ since the last ClearLog, oldest first.
QList<TSeenRequest> Seen();
// Every request (storage and asset addresses too), paths as logged.
QList<TSeenRequest> SeenAll();
void ClearLog();
// Serves the body (JSON) with the status for the next matching request(s) (times 0: always); a path
// without a leading "/" is under /services/.
bool Reply(const QString& AMethod, const QString& APath, int AStatus, const QByteArray& ABody, int ATimes = 0);
// Drops the client (end of a test).
void Shutdown();
// Pumps the UI queue until done holds.
bool PumpUntil(const std::function<bool()>& ADone, int ATimeoutMs = 15000);

} // namespace cloudpeer
