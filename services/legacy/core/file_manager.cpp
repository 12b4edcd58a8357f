/*
 * Asks the desktop's file manager over D-Bus to show the given items, in one blocking call. The
 * paths become file URIs, a connection made for this call carries them, and the type of the reply
 * decides the result. Failures leave through one lambda that fills the optional error text.
 */
#include "services/legacy/core/file_manager.h"

#include <QFileInfo>
#include <QUrl>

#ifdef QV_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>
#endif

bool QvShowItemsInFileManager(const QStringList& paths, int timeoutMs, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (paths.isEmpty()) return fail(QStringLiteral("no items to show"));
#ifdef QV_HAVE_DBUS
  QStringList uris;
  for (const QString& p : paths) uris << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded);
  // A connection of its own, to the address the environment gives now (the bus library keeps
  // the first one it read), closed again: a bus that went away is seen at every call.
  const QString name = QStringLiteral("qv-file-manager-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  bool ok = false;
  QString why;
  {
    QDBusConnection bus = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                                            : QDBusConnection::connectToBus(address, name);
    if (!bus.isConnected()) {
      why = QStringLiteral("no session bus");
    } else {
      QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                         QStringLiteral("/org/freedesktop/FileManager1"),
                                                         QStringLiteral("org.freedesktop.FileManager1"),
                                                         QStringLiteral("ShowItems"));
      // ShowItems takes an array of URIs and a startup id, so both arguments must be sent, in this
      // order.
      call << uris << QString();
      const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
      // A timeout also arrives as an error message, so only a method return counts as success.
      ok = reply.type() == QDBusMessage::ReplyMessage;
      if (!ok) why = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    }
  }
  // The block above has ended, so no local QDBusConnection still uses this name when it is
  // dropped.
  QDBusConnection::disconnectFromBus(name);
  return ok ? true : fail(why);
#else
  (void)timeoutMs;
  return fail(QStringLiteral("no session bus support in this build"));
#endif
}
