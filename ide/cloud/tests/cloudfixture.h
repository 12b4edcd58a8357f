// A local cloud for the client tests: one quorvel-cloud process per test suite (seeded with
// dev@example.com / Secret123, firm "Acme", project "Demo"), a fresh data folder of the IDE per
// test, the client pointed at the service, and helpers that pump the UI queue and read the
// service's request log.
#pragma once

#include "cloud/testing/localcloud.h"
#include "ide/cloud/quorvelapi.h"
#include "platform/json/json.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qvidecloud::test {

inline const QString kDevEmail = QStringLiteral("dev@example.com");
inline const QString kDevPassword = QStringLiteral("Secret123");
inline const QString kAcme = QStringLiteral("F1000000-0000-4000-8000-00000000000A");
inline const QString kDemo = QStringLiteral("E1000000-0000-4000-8000-0000000000A1");

// One logged request of the service.
struct TSeen {
  QString Method;
  QString Path;  // without "/services/"
  QString Authorization;
  QString ContentType;
  QString Body;  // as logged: the service masks passwords of Auth/ bodies
  qint64 BodySize = 0;
};

class CloudClientTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static qvcloud::TLocalCloud& Cloud() { return *FCloud; }
  TQuorvelApiClient& Api() { return QuorvelApiClient(); }
  // Pumps the UI queue until done() holds (false after the time).
  static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 15000);
  // Signs dev@example.com in through the client (asserting success).
  void SignIn(bool remember = false);
  // The requests under /services/ since the last ClearLog.
  std::vector<TSeen> Seen() const;
  void ClearLog() const;
  // Adds a "reply" rule: the given status and body for method and path ("/services/..." added).
  void Reply(const QString& method, const QString& path, int status, const QByteArray& body, int times = 0) const;
  QString DataDir() const { return FData->path(); }
  QByteArray ReadDataFile(const QString& name) const;

  static std::unique_ptr<qvcloud::TLocalCloud> FCloud;
  std::unique_ptr<QTemporaryDir> FData;
  std::unique_ptr<QTemporaryDir> FConfig;
};

}  // namespace qvidecloud::test
