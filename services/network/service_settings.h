// Where the network service objects find the services they talk to.
//
// Three layers, each overriding the one before: built-in defaults (never a secret),
// "services.json" in the configuration folder, and environment variables named "QUORVEL_"
// plus the key in upper snake case ("mqttHost" -> QUORVEL_MQTT_HOST). The broker password is
// never a setting itself: `mqttPasswordFile` names a file that only its owner may read.
#pragma once

#include <QString>

inline constexpr int kQvDefaultMqttPort = 1884;
inline const QString kQvServicesFileName = QStringLiteral("services.json");

class TQvServiceSettings {
public:
  // Defaults only.
  TQvServiceSettings() = default;

  // Defaults < `configDir`/services.json (the configuration folder when empty) < environment.
  // A missing file is fine; an unreadable or malformed one is reported in `error` and skipped.
  static TQvServiceSettings Load(const QString& configDir = QString(), QString* error = nullptr);

  QString AiEndpoint = QStringLiteral("https://api.openai.com/v1/chat/completions");
  QString SoapEndpoint;
  QString SoapNamespace;
  QString MqttHost;
  int MqttPort = kQvDefaultMqttPort;
  bool MqttTls = true;
  QString MqttPasswordFile;

  // The broker password from `MqttPasswordFile` (first line, without its line end). Refused,
  // with a message in `error`, unless the file belongs to the effective user, is a regular
  // file and allows nothing to group or others (0600 or 0400).
  bool ReadMqttPassword(QString& password, QString& error) const;

  // "mqttHost" -> "QUORVEL_MQTT_HOST".
  static QString EnvironmentName(const QString& key);

private:
  void Apply(const QString& key, const QString& value);
};
