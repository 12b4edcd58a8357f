// TqvRemoteService: a script's connection to one of the project's remote data services.
//
// `Connect` reads the service's definition (the project parameter PROJECT.DATA.REMOTESERVICE /
// <name>, through the host's fetch hook), then opens a session with the definition's secret.
// Nothing raises for network or protocol failures: RemoteResult says what happened. The
// secret and the single token are write-only for scripts ("********" once set).
#pragma once

#include "platform/component/component.h"
#include "services/network/remote_rest.h"

inline const QString kQvRemoteServiceModule = QStringLiteral("PROJECT.DATA.REMOTESERVICE");

// What a service definition (the parameter's text) holds.
struct TQvRemoteDefinition {
  QString Params;  // the text as kept: "[{" + text + "}]" for a bare member list
  bool Parsed = false;
  QString SingleToken;
  bool UseCryption = false;
  bool UseZipCompress = false;
  QString ServiceAddress;
  QString ClientSecret;  // "ClientSecret", else "clientSecret"
};

class TqvRemoteService : public TComponent {
  QV_OBJECT(TqvRemoteService)
public:
  explicit TqvRemoteService(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  bool Connect();
  QString RemoteExec(const QString& qvCommand, const QString& qvData);
  QString Query(const QString& ASql);
  QString ExecProc(const QString& AName, const QString& AData);
  bool RefreshSession();
  QString Health();

  // "********" once set, else empty: a secret is never read back.
  QString ClientSecret() const { return Masked(FClientSecret); }
  void SetClientSecret(const QString& v) { FClientSecret = v; }
  QString RemoteServiceSingleToken() const { return Masked(FSingleToken); }
  void SetRemoteServiceSingleToken(const QString& v) { FSingleToken = v; }
  QString RemoteServiceActiveToken() const { return Masked(FRest.AccessToken); }
  bool RemoteConnected() const { return FRemoteConnected; }
  const QString& RemoteResult() const { return FRemoteResult; }
  bool AllowPlainHttp() const { return FRest.AllowPlainHttp; }
  void SetAllowPlainHttp(bool v) { FRest.AllowPlainHttp = v; }

  QString RemoteServiceName;
  QString RemoteServiceAddr;
  QString RemoteServiceParams;
  bool RemoteServiceIsRegistered = false;
  QString RemoteServiceRegisterDate;
  bool RemoteServiceUseCryption = false;
  bool RemoteServiceUseZipCompress = false;

  TqvRemoteRestService& Rest() { return FRest; }
  // The component's address rule: trimmed, then trailing "/", "/soap/iqvremoteservice",
  // "/qvrmsrvc.dll" and "/api/remote/v2" removed until nothing changes.
  static QString NormaliseAddress(const QString& address);
  // Never throws; an unreadable text gives Parsed false.
  static TQvRemoteDefinition ReadDefinition(const QString& valueText) noexcept;

private:
  static QString Masked(const QString& s) { return s.isEmpty() ? QString() : QStringLiteral("********"); }
  void CopyState();

  TqvRemoteRestService FRest;
  QString FClientSecret;
  QString FSingleToken;
  bool FRemoteConnected = false;
  QString FRemoteResult;
};
