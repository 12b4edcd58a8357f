#pragma once
// What the API debug view shows of one completed request: the title (resource), "METHOD  OK  HTTP n"
// (or "FAIL  HTTP n") with the address on the next line, and the request and reply bodies prepared
// for display: "(empty)" for blank text, JSON with secret members as "***" and pretty-printed, other
// text unchanged; the current bearer token is "***" everywhere, also in non-JSON text and the address.
//
// A presenter shows the view; tests and the command-line tool set their own. The default presenter
// is the debug window (TFrmHttpDebug, httpdebugwindow.h).
#include <QString>
#include <QStringList>

#include <functional>

class JsonValue;

struct THttpDebugView {
  QString Title;
  QString Meta;
  QString Request;
  QString Response;
};

// Secret member names, compared trimmed and in lower case.
bool IsSecretMemberName(const QString& AName);
// Replaces secret members (moved to the end of their object) by "***", in every nested value.
void MaskSecrets(JsonValue& AValue);
QString PrepareDebugText(const QString& AText, const QString& ABearerToken);
// The address with the values of secret query names and the bearer token as "***".
QString MaskDebugUrl(const QString& AUrl, const QString& ABearerToken);
THttpDebugView PrepareHttpDebugView(const QString& ATitle, const QString& AMethod, const QString& AUrl,
                                    const QString& ARequestBody, const QString& AResponseBody, int AHttpStatus,
                                    bool AHttpOk, const QString& ABearerToken);

namespace HttpDebug {
using TPresenter = std::function<void(const THttpDebugView& AView)>;
// An empty presenter restores the default (the debug window).
void SetPresenter(TPresenter APresenter);
void Present(const THttpDebugView& AView);
}  // namespace HttpDebug

// When the setting "debugHttp" is on, prepares the view and hands it to the presenter (on the UI
// thread; a caller elsewhere waits). A failing presenter is logged and never ends the request.
void ShowHttpDebugIfEnabled(const QString& ATitle, const QString& AMethod, const QString& AUrl,
                            const QString& ARequestBody, const QString& AResponseBody, int AHttpStatus, bool AHttpOk,
                            const QString& ABearerToken);
