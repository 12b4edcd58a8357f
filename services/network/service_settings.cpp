/*
 * Builds the addresses and MQTT options the network services use by laying a JSON file, then the
 * process environment, over the built-in defaults. Both layers go through one setter that takes
 * text, so a value is checked the same way wherever it came from. A bad file costs that layer, but
 * the environment is still applied. The password is read separately, on request, from the file the
 * loaded settings name.
 */
#include "services/network/service_settings.h"

#include "platform/json/json.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Load walks this list for both layers, and Apply ignores names it does not know, so a new setting
// must be added in both places to take effect.
const char* const kKeys[] = {"aiEndpoint", "soapEndpoint", "soapNamespace", "mqttHost",
                             "mqttPort",   "mqttTls",      "mqttPasswordFile"};

// " On " gives true, while "maybe" gives `def`, which for Apply is the value already in place.
bool ParseBool(const QString& text, bool def) {
  const QString t = text.trimmed().toLower();
  if (t == u"1" || t == u"true" || t == u"yes" || t == u"on") return true;
  if (t == u"0" || t == u"false" || t == u"no" || t == u"off") return false;
  return def;
}

}  // namespace

QString TQvServiceSettings::EnvironmentName(const QString& key) {
  QString out = QStringLiteral("QUORVEL_");
  for (QChar c : key) {
    // Expects a key that starts in lower case: "Host" would give "QUORVEL__HOST", with two
    // underscores.
    if (c.isUpper()) out += u'_';
    out += c.toUpper();
  }
  return out;
}

void TQvServiceSettings::Apply(const QString& key, const QString& value) {
  if (key == u"aiEndpoint") AiEndpoint = value;
  else if (key == u"soapEndpoint") SoapEndpoint = value;
  else if (key == u"soapNamespace") SoapNamespace = value;
  else if (key == u"mqttHost") MqttHost = value;
  else if (key == u"mqttPort") {
    bool ok = false;
    const int port = value.trimmed().toInt(&ok);
    // Text such as "70000" or "abc" leaves the port from the earlier layer standing.
    if (ok && port > 0 && port < 65536) MqttPort = port;
  } else if (key == u"mqttTls") MqttTls = ParseBool(value, MqttTls);
  else if (key == u"mqttPasswordFile") MqttPasswordFile = value;
}

TQvServiceSettings TQvServiceSettings::Load(const QString& configDir, QString* error) {
  TQvServiceSettings s;
  QString dir = configDir;
  if (dir.isEmpty()) dir = Paths::ConfigDir();
  if (!dir.isEmpty()) {
    QFile f(QDir(dir).filePath(kQvServicesFileName));
    if (f.exists()) {
      if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: cannot be read.").arg(f.fileName());
      } else {
        JsonParseError pe;
        std::unique_ptr<JsonObject> o = ParseJsonObject(f.readAll(), &pe);
        if (!o) {
          if (error) *error = QStringLiteral("%1: %2").arg(f.fileName(), pe.ToString());
        } else {
          for (const char* k : kKeys) {
            const QString key = QLatin1String(k);
            const JsonValue* v = o->Find(key);
            if (!v || v->IsNull()) continue;
            if (v->Kind() == JsonKind::Boolean) s.Apply(key, v->AsBoolean() ? QStringLiteral("true") : QStringLiteral("false"));
            else if (v->Kind() == JsonKind::Number) s.Apply(key, QString::number(v->AsInteger()));
            else s.Apply(key, v->AsString());
          }
        }
      }
    }
  }
  for (const char* k : kKeys) {
    const QString key = QLatin1String(k);
    const QByteArray name = EnvironmentName(key).toLatin1();
    // A variable that is set but empty still counts: it clears a text setting, while the port and
    // the TLS flag keep their value.
    if (qEnvironmentVariableIsSet(name.constData())) s.Apply(key, qEnvironmentVariable(name.constData()));
  }
  return s;
}

bool TQvServiceSettings::ReadMqttPassword(QString& password, QString& error) const {
  // Cleared first, so a refusal cannot leave an old password with the caller.
  password.clear();
  if (MqttPasswordFile.trimmed().isEmpty()) {
    error = QStringLiteral("MQTT: the broker password is not configured.");
    return false;
  }
  const QByteArray path = QFile::encodeName(MqttPasswordFile);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = QStringLiteral("MQTT: the broker password file cannot be read.");
    return false;
  }
  // 0640 masked with 0077 leaves 0040 and is refused; 0600 leaves nothing.
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    error = QStringLiteral("MQTT: the broker password file must belong to this user and be readable by no one else (0600).");
    return false;
  }
  QFile f(MqttPasswordFile);
  if (!f.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("MQTT: the broker password file cannot be read.");
    return false;
  }
  // Takes at most 4096 bytes. Spaces stay part of the password, since just the line end is cut.
  QByteArray line = f.readLine(4096);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  password = QString::fromUtf8(line);
  return true;
}
