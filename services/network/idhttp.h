// TIdHTTP: the blocking HTTP client component that the HTTP object builds on.
//
// One request at a time on the calling thread, through the platform HTTP client (TLS verified,
// http and https only). Defaults: ConnectTimeout and ReadTimeout 60 000 ms, HandleRedirects on.
// `Get` and `Post` return the body of a 2xx/3xx answer; an answer of 400 or more raises
// EIdHTTPProtocolException whose message is the status line ("HTTP/1.1 404 Not Found") and
// which keeps the body; no answer at all raises EIdSocketError with the transport's reason.
// Answers over `MaxResponseBytes` fail (they are never cut).
#pragma once

#include "platform/component/component.h"
#include "platform/net/httpclient.h"
#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>

class TStringList;

QV_DECLARE_EXCEPTION(EIdException, Exception);
QV_DECLARE_EXCEPTION(EIdSocketError, EIdException);

class EIdHTTPProtocolException : public EIdException {
public:
  EIdHTTPProtocolException(int code, const QString& message, const QString& errorMessage)
      : EIdException(message), FErrorCode(code), FErrorMessage(errorMessage) {}
  QString ClassName() const override { return QStringLiteral("EIdHTTPProtocolException"); }
  bool InheritsFrom(const QString& className) const override {
    return className.compare(QStringLiteral("EIdHTTPProtocolException"), Qt::CaseInsensitive) == 0 ||
           EIdException::InheritsFrom(className);
  }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EIdHTTPProtocolException>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  int ErrorCode() const { return FErrorCode; }
  // The answer body.
  const QString& ErrorMessage() const { return FErrorMessage; }

private:
  int FErrorCode;
  QString FErrorMessage;
};

inline constexpr int kIdDefaultTimeoutMs = 60000;
inline constexpr qint64 kIdMaxResponseBytes = qint64(256) << 20;  // 256 MiB
inline const QString kIdFormContentType = QStringLiteral("application/x-www-form-urlencoded");

// "a b&c=ü" -> "a+b%26c%3D%C3%BC": UTF-8, letters, digits and "*-._" kept, blank as "+".
QString IdFormEncode(const QString& text);

class TIdHTTP : public TComponent {
  QV_OBJECT(TIdHTTP)
  explicit TIdHTTP(TComponent* AOwner = nullptr);

  int ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(int ms) { FConnectTimeout = ms; }
  int ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(int ms) { FReadTimeout = ms; }
  bool HandleRedirects() const { return FHandleRedirects; }
  void SetHandleRedirects(bool value) { FHandleRedirects = value; }
  const QString& UserAgent() const { return FUserAgent; }
  void SetUserAgent(const QString& value) { FUserAgent = value; }
  const QString& ProxyServer() const { return FProxyServer; }
  void SetProxyServer(const QString& value) { FProxyServer = value; }
  int ProxyPort() const { return FProxyPort; }
  void SetProxyPort(int value) { FProxyPort = value; }
  const QString& ProxyUsername() const { return FProxyUsername; }
  void SetProxyUsername(const QString& value) { FProxyUsername = value; }
  // Never read back: "********" once set, else empty.
  QString ProxyPassword() const { return FProxyPassword.isEmpty() ? QString() : QStringLiteral("********"); }
  void SetProxyPassword(const QString& value) { FProxyPassword = value; }
  qint64 MaxResponseBytes() const { return FMaxResponseBytes; }
  void SetMaxResponseBytes(qint64 value) { FMaxResponseBytes = value; }

  // Of the last answer; 0 when there was none.
  int ResponseCode() const { return FResponseCode; }
  const QString& ResponseText() const { return FResponseText; }
  // The last answer's Content-Type header.
  const QString& ContentType() const { return FContentType; }

  QString Get(const QString& url);
  // The lines as name=value pairs of a form (empty lines skipped), form-encoded.
  QString Post(const QString& url, const TStringList& fields);
  QString Post(const QString& url, const QByteArray& body, const QString& contentType);

protected:
  QString Run(THttpRequest request);

private:
  int FConnectTimeout = kIdDefaultTimeoutMs;
  int FReadTimeout = kIdDefaultTimeoutMs;
  bool FHandleRedirects = true;
  QString FUserAgent = QStringLiteral("Mozilla/3.0 (compatible; Quorvel HTTP client)");
  QString FProxyServer;
  int FProxyPort = 0;
  QString FProxyUsername;
  QString FProxyPassword;
  qint64 FMaxResponseBytes = kIdMaxResponseBytes;
  int FResponseCode = 0;
  QString FResponseText;
  QString FContentType;
};
