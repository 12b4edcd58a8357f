// A test fixture on the local cloud: fresh API client state, Alice signed in, helpers to send
// and read the request log.
#pragma once

#include "runtime/cloud/api_client.h"
#include "runtime/cloud/app_config.h"
#include "runtime/cloud/app_session.h"
#include "runtime/cloud/runtime_clock.h"
#include "runtime/cloud/tests/test_env.h"

#include <gtest/gtest.h>

namespace rtcloudtest {

// Runs API client calls against the local cloud and waits for their callbacks by pumping the event
// loop. Get and Post create a TOutcome, let Record wrap it in a success and an error callback, and
// return once one of them has set Done or the wait ran out. Fault scripts replies, while Log and
// Count read what arrived. The base URL, the session and the client are process-wide, so SetUp
// redirects them before each test and TearDown restores or clears them afterwards.
struct TOutcome {
  bool Done = false;
  bool Success = false;
  bool NullValue = false;
  QString Json;
  QString Message;
  int Status = -1;
};

// Callbacks that record into a shared outcome.
inline std::pair<TApiSuccess, TApiError> Record(const std::shared_ptr<TOutcome>& out) {
  // NullValue tells a success without a value from one with JSON. Status stays -1 on success,
  // since only the error callback receives one.
  return {[out](const JsonValue* v) {
            out->Done = true;
            out->Success = true;
            out->NullValue = v == nullptr;
            if (v)
              out->Json = v->ToJson();
          },
          [out](const QString& message, int status) {
            out->Done = true;
            out->Message = message;
            out->Status = status;
          }};
}

class LiveCloudTest : public ::testing::Test {
protected:
  void SetUp() override {
    cloud = Cloud();
    ASSERT_NE(cloud, nullptr);
    // Rules and requests of an earlier test would otherwise answer or be counted in this one.
    ASSERT_TRUE(cloud->ClearFaults());
    ASSERT_TRUE(cloud->ClearRequests());
    savedBase = GServiceBaseUrl;
    GServiceBaseUrl = cloud->BaseUrl();
    TApiClient::Reinitialise();
    aliceToken = cloud->Token(kAliceEmail);
    ASSERT_FALSE(aliceToken.isEmpty());
    SetSessionToken(aliceToken);
  }
  void TearDown() override {
    if (cloud) {
      cloud->ClearFaults();  // also releases stalled requests; wait until the service is idle
      PumpUntil([this] { auto l = cloud->Requests(); return !l || l->GetInteger(QStringLiteral("inFlight")) == 0; }, 10000);
    }
    TApiClient::Shutdown(5000);
    // The condition is never true, so this only pumps the event loop between shutting the client
    // down and building it again.
    PumpUntil([] { return false; }, 0);
    TApiClient::Reinitialise();
    GServiceBaseUrl = savedBase;
    ClearAppSession();
  }

  std::shared_ptr<TOutcome> Get(const QString& endpoint) {
    auto out = std::make_shared<TOutcome>();
    auto [ok, err] = Record(out);
    TApiClient::GetJson(endpoint, ok, err);
    // An expectation and not an assertion, because gtest's fatal checks need a void function.
    // After a timeout the caller gets an outcome with Done still false.
    EXPECT_TRUE(PumpUntil([out] { return out->Done; })) << qPrintable(endpoint);
    return out;
  }
  std::shared_ptr<TOutcome> Post(const QString& endpoint, std::unique_ptr<JsonValue> body) {
    auto out = std::make_shared<TOutcome>();
    auto [ok, err] = Record(out);
    TApiClient::PostJson(endpoint, std::move(body), ok, err);
    EXPECT_TRUE(PumpUntil([out] { return out->Done; })) << qPrintable(endpoint);
    return out;
  }
  // A token other than aliceToken (tokens issued within one second are equal: ask until it differs).
  QString NewerToken() {
    QString fresh = aliceToken;
    // Gives up after 40 tries and then returns a token equal to aliceToken.
    for (int i = 0; i < 40 && fresh == aliceToken; ++i) {
      PumpUntil([] { return false; }, 50);
      fresh = cloud->Token(kAliceEmail);
    }
    return fresh;
  }
  std::unique_ptr<JsonObject> Log() { return cloud->Requests(); }
  int Count(const QString& suffix) {
    auto log = Log();
    // -1 keeps an unreadable log apart from a log without matches.
    return log ? int(RequestsTo(*log, suffix).size()) : -1;
  }
  bool Fault(const QString& method, const QString& path, const char* actionJson, int times = 0) {
    auto action = ParseJson(QByteArray(actionJson));
    // An action that is not a JSON object gives false, so a mistyped rule stops the test that
    // asserts it.
    return action && action->AsObject() &&
           cloud->AddFault({method, path, QString()}, *action->AsObject(), times);
  }
  static std::unique_ptr<JsonObject> ListBody() {
    auto body = std::make_unique<JsonObject>();
    body->AddString(QStringLiteral("FirmGuid"), kFirmA);
    body->AddString(QStringLiteral("ProjectGuid"), kProjectA);
    body->AddString(QStringLiteral("FilterGuid"), QString());
    body->AddString(QStringLiteral("FilterStr"), QStringLiteral("Ayşe"));
    return body;
  }

  qvcloud::TLocalCloud* cloud = nullptr;
  QString savedBase;
  QString aliceToken;
};


}  // namespace rtcloudtest
