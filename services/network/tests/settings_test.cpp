/*
 * Checks how the service settings are put together from three layers: built-in defaults, then the
 * JSON file in the given folder, then environment variables. It also checks the conditions under
 * which the broker password is read from its own file. Each test works in a fresh temporary folder
 * with the variables cleared, so neither the machine's configuration nor an earlier test can
 * change a result.
 */
#include "services/network/service_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The permissions are set after the data is written, so they are exact whatever the process umask
// is. A failed assertion leaves only this helper; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& data, QFileDevice::Permissions perms) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  f.close();
  QFile::setPermissions(path, perms);
}

class ServiceSettings : public ::testing::Test {
protected:
  // A variable set in the developer's shell would override the file and the defaults. A new
  // setting that is read from the environment needs its name in this list too.
  void SetUp() override {
    for (const char* n : {"QUORVEL_AI_ENDPOINT", "QUORVEL_SOAP_ENDPOINT", "QUORVEL_SOAP_NAMESPACE", "QUORVEL_MQTT_HOST",
                          "QUORVEL_MQTT_PORT", "QUORVEL_MQTT_TLS", "QUORVEL_MQTT_PASSWORD_FILE"})
      qunsetenv(n);
  }
  void TearDown() override { SetUp(); }
  QTemporaryDir dir;
};

TEST_F(ServiceSettings, DefaultsCarryNoSecretsAndNoServiceOfOurs) {
  const TQvServiceSettings s = TQvServiceSettings::Load(dir.path());
  EXPECT_EQ(s.AiEndpoint, QStringLiteral("https://api.openai.com/v1/chat/completions"));
  EXPECT_TRUE(s.SoapEndpoint.isEmpty());
  EXPECT_TRUE(s.SoapNamespace.isEmpty());
  EXPECT_TRUE(s.MqttHost.isEmpty());
  EXPECT_EQ(s.MqttPort, 1884);
  EXPECT_TRUE(s.MqttTls);
  EXPECT_TRUE(s.MqttPasswordFile.isEmpty());
  QString password, error;
  EXPECT_FALSE(s.ReadMqttPassword(password, error));
  EXPECT_EQ(error, QStringLiteral("MQTT: the broker password is not configured."));
}

TEST_F(ServiceSettings, FileOverridesDefaultsAndEnvironmentOverridesFile) {
  // The host is also set in the environment, which wins; port 8883, TLS off and the namespace come
  // from the file alone. The unknown key "other" must not disturb the rest.
  WriteFile(dir.filePath(kQvServicesFileName),
            R"({"mqttHost":"broker.example","mqttPort":8883,"mqttTls":false,"soapNamespace":"urn:x/","other":1})",
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  qputenv("QUORVEL_MQTT_HOST", "127.0.0.1");
  qputenv("QUORVEL_SOAP_ENDPOINT", "http://127.0.0.1:9/soap");
  const TQvServiceSettings s = TQvServiceSettings::Load(dir.path());
  EXPECT_EQ(s.MqttHost, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(s.MqttPort, 8883);
  EXPECT_FALSE(s.MqttTls);
  EXPECT_EQ(s.SoapNamespace, QStringLiteral("urn:x/"));
  EXPECT_EQ(s.SoapEndpoint, QStringLiteral("http://127.0.0.1:9/soap"));
}

TEST_F(ServiceSettings, MalformedFileIsReportedAndSkipped) {
  WriteFile(dir.filePath(kQvServicesFileName), "{ nope", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The environment still applies when the file cannot be parsed.
  qputenv("QUORVEL_MQTT_PORT", "1999");
  QString error;
  const TQvServiceSettings s = TQvServiceSettings::Load(dir.path(), &error);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(s.MqttPort, 1999);
  // 70000 is above the highest port, 65535, so it is dropped and the default 1884 stays.
  qputenv("QUORVEL_MQTT_PORT", "70000");
  EXPECT_EQ(TQvServiceSettings::Load(dir.path()).MqttPort, 1884);
}

TEST_F(ServiceSettings, EnvironmentNamesAreUpperSnakeCase) {
  // Each capital starts a new word: mqttPasswordFile becomes MQTT_PASSWORD_FILE behind the
  // QUORVEL_ prefix.
  EXPECT_EQ(TQvServiceSettings::EnvironmentName(QStringLiteral("mqttPasswordFile")),
            QStringLiteral("QUORVEL_MQTT_PASSWORD_FILE"));
  EXPECT_EQ(TQvServiceSettings::EnvironmentName(QStringLiteral("aiEndpoint")), QStringLiteral("QUORVEL_AI_ENDPOINT"));
}

TEST_F(ServiceSettings, PasswordFileMustBePrivate) {
  TQvServiceSettings s;
  s.MqttPasswordFile = dir.filePath(QStringLiteral("pw"));
  // Only the first line counts, and its CR LF is not part of the password.
  WriteFile(s.MqttPasswordFile, "s3cret\r\nignored\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QString password, error;
  ASSERT_TRUE(s.ReadMqttPassword(password, error)) << error.toStdString();
  EXPECT_EQ(password, QStringLiteral("s3cret"));

  // Adding group read makes the mode 0640, which is refused. The variable still holds "s3cret"
  // from the read above, so the next check also proves that a refusal clears it.
  QFile::setPermissions(s.MqttPasswordFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  EXPECT_FALSE(s.ReadMqttPassword(password, error));
  EXPECT_TRUE(password.isEmpty());
  EXPECT_TRUE(error.contains(QStringLiteral("0600")));

  s.MqttPasswordFile = dir.path();  // a folder
  EXPECT_FALSE(s.ReadMqttPassword(password, error));
}

}  // namespace
