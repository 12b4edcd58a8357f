// Process-wide runtime configuration: the cloud service's REST root and the version text.
#pragma once

#include <QString>

// The built-in REST root: the local cloud service's address.
inline constexpr const char* kDefaultServiceBaseUrl = "https://127.0.0.1:47443/services";

// The REST root every runtime endpoint is appended to. Starts as QUORVEL_API_BASE_URL when that is
// set, else kDefaultServiceBaseUrl. Written at start-up only (runner boot), read from any thread.
extern QString GServiceBaseUrl;
// Reported as "appVersion" in crash reports; empty unless a host assigns it.
extern QString GAppVersion;

// The bearer token is only ever sent to an https address, or to http on a loopback host
// (127.0.0.0/8, ::1, "localhost"). False, with the reason, for anything else.
bool IsSafeServiceAddress(const QString& url, QString* reason = nullptr);
// Writes one line to stderr that a request to `url` was refused (once per distinct address).
void ReportUnsafeServiceAddress(const QString& url);
