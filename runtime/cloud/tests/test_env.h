// Shared test set-up: temporary documents and configuration folders for the whole test program,
// one local cloud started on first use, and small helpers for waiting on callbacks.
#pragma once

#include "cloud/testing/localcloud.h"
#include "platform/json/json.h"

#include <QString>

#include <functional>
#include <memory>

#include <ostream>

// Readable QString values in test failures.
void PrintTo(const QString& text, std::ostream* os);

namespace rtcloudtest {

inline const QString kAliceEmail = QStringLiteral("alice@example.test");
inline const QString kBobEmail = QStringLiteral("bob@example.test");
inline const QString kFirmA = QStringLiteral("F0000000-0000-4000-8000-00000000000A");
inline const QString kProjectA = QStringLiteral("P0000000-0000-4000-8000-0000000000A1");
inline const QString kFirmB = QStringLiteral("F0000000-0000-4000-8000-00000000000B");
inline const QString kProjectB = QStringLiteral("P0000000-0000-4000-8000-0000000000B1");

// The folder the test program's documents and configuration live in.
QString TestRootDir();
QString DocumentsDir();

// The local cloud of this test program (started on first call; nullptr when it cannot start).
qvcloud::TLocalCloud* Cloud();

// Pumps the main-thread queue until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 15000);

// The logged requests of the cloud whose path ends with `pathSuffix` (ignoring case).
std::vector<const JsonObject*> RequestsTo(const JsonObject& log, const QString& pathSuffix);
// "Bearer sha256:<16 hex>" as the cloud's log masks a bearer token.
QString MaskedBearer(const QString& token);

}  // namespace rtcloudtest
