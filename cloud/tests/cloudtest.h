// In-process helpers for the service tests: a service on a copy of a seeded store.
#pragma once

#include "cloud/service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvcloud::test {

inline const QString kAlice = QStringLiteral("A0000000-0000-4000-8000-000000000001");
inline const QString kBob = QStringLiteral("B0000000-0000-4000-8000-000000000002");
inline const QString kFirmA = QStringLiteral("F0000000-0000-4000-8000-00000000000A");
inline const QString kFirmB = QStringLiteral("F0000000-0000-4000-8000-00000000000B");
inline const QString kProjectA = QStringLiteral("P0000000-0000-4000-8000-0000000000A1");
inline const QString kProjectB = QStringLiteral("P0000000-0000-4000-8000-0000000000B1");
inline const QString kMainRow = QStringLiteral("D0000000-0000-4000-8000-000000000001");

struct TAnswer {
  int Status = 0;
  QByteArray Body;
  std::unique_ptr<JsonObject> Json;
  bool Ok() const { return Json && Json->GetBoolean(QStringLiteral("status")); }
  QString Message() const { return Json ? Json->GetString(QStringLiteral("message")) : QString(); }
  const JsonObject* First() const;
  const JsonArray* Data() const { return Json ? Json->GetArray(QStringLiteral("data")) : nullptr; }
};

// A fresh service on a copy of the store seeded from tests/data/seed.json.
class CloudTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  TAnswer Call(const QString& method, const QString& path, const QByteArray& body = {},
               const QByteArray& token = {}, const QByteArray& query = {});
  TAnswer Post(const QString& path, const QByteArray& body, const QByteArray& token = {}) {
    return Call(QStringLiteral("POST"), path, body, token);
  }
  QByteArray LoginToken(const QString& email, const QString& password);
  QByteArray AliceToken() { return Svc->IssueTokenFor(QStringLiteral("alice@example.test")); }
  QByteArray BobToken() { return Svc->IssueTokenFor(QStringLiteral("bob@example.test")); }
  // The newest mail in the outbox (its "text"), or empty.
  QString LastMailText();

  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<TCloudService> Svc;
};

// {"firmGuid": f, "projectGuid": p, ...more members}.
QByteArray Body(std::initializer_list<std::pair<const char*, QString>> members);

}  // namespace qvcloud::test
