/*
 * Checks the address rules as tables: which hosts count as loopback, and what an address typed by
 * a user turns into or whether it is refused. Both functions work on text alone, so no connection
 * is made.
 */
#include "services/network/transport.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceTransport, LoopbackHosts) {
  for (const char* h : {"127.0.0.1", "127.8.9.10", "::1", "[::1]", "localhost", "LocalHost"})
    EXPECT_TRUE(QvIsLoopbackHost(QLatin1String(h))) << h;
  // The near misses matter most: "127.0.0" has too few parts, and "127.0.0.1.example" merely
  // starts like a loopback address but is an ordinary host name.
  for (const char* h : {"128.0.0.1", "127.0.0", "127.0.0.1.example", "localhost.example", "", "::2", "10.0.0.1"})
    EXPECT_FALSE(QvIsLoopbackHost(QLatin1String(h))) << h;
}

struct TAddressCase {
  const char* Input;
  bool Allow;
  const char* Expected;  // nullptr: refused
};

class ServiceAddress : public ::testing::TestWithParam<TAddressCase> {};

TEST_P(ServiceAddress, Normalises) {
  const TAddressCase& c = GetParam();
  // A null Expected means refusal, while an empty string is a real result: the empty address comes
  // back empty.
  if (!c.Expected) {
    try {
      QvServiceAddress(QString::fromUtf8(c.Input), c.Allow, QStringLiteral("Test"));
      FAIL() << "not refused";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), kQvPlainHttpRefused);
    }
  } else {
    EXPECT_EQ(QvServiceAddress(QString::fromUtf8(c.Input), c.Allow, QStringLiteral("Test")), QString::fromUtf8(c.Expected));
  }
}

// Tests are named by position, Case0 to Case9, so a case inserted in the middle renames those
// after it. The upper-case HTTP entry shows that the scheme is matched without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceAddress,
    ::testing::Values(TAddressCase{"api.example/v1", false, "https://api.example/v1"},
                      TAddressCase{" 127.0.0.1:8080/x ", false, "http://127.0.0.1:8080/x"},
                      TAddressCase{"localhost", false, "http://localhost"},
                      TAddressCase{"[::1]:99/p", false, "http://[::1]:99/p"},
                      TAddressCase{"https://api.example", false, "https://api.example"},
                      TAddressCase{"http://127.0.0.1:5/a", false, "http://127.0.0.1:5/a"},
                      TAddressCase{"http://api.example/a", false, nullptr},
                      TAddressCase{"HTTP://api.example/a", false, nullptr},
                      TAddressCase{"http://api.example/a", true, "http://api.example/a"},
                      TAddressCase{"", false, ""}),
    [](const ::testing::TestParamInfo<TAddressCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
