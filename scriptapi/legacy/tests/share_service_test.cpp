// The share service: the calls in their order, the temporary files and what reaches the
// desktop (the clipboard, the file manager on a private session bus, and the folder handed to
// a test opener when no file manager answers). No test reaches the user's own session bus.
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/os/clipboard.h"
#include "platform/os/shellopen.h"
#include "scriptapi/legacy/share_service.h"
#include "services/legacy/core/file_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#ifdef QV_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#endif

#include <mutex>

namespace {

// Points the session bus at `address` while it lives ("": a socket nobody listens on).
class SessionBusAt {
public:
  // The old value is read in the initialiser list, before the body overwrites the variable, so the
  // destructor can put it back.
  explicit SessionBusAt(const QString& address) : FOld(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
    // A dead address is set instead of clearing the variable, because D-Bus clients that find no
    // variable may look for the session bus in other ways.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            address.isEmpty() ? QByteArray("unix:path=/nonexistent/qv-no-bus") : address.toUtf8());
  }
  ~SessionBusAt() {
    // A null array means the variable was not set at all, which differs from set but empty, so it
    // is removed instead of being written back as an empty value.
    if (FOld.isNull()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else qputenv("DBUS_SESSION_BUS_ADDRESS", FOld);
  }

private:
  QByteArray FOld;
};

// FNoBus is a member, so the dead address is in place before SetUp and stays until after TearDown.
// A test that needs a bus nests its own SessionBusAt, which restores the dead address when the
// test body ends.
class ShareService : public ::testing::Test {
protected:
  void SetUp() override {
    // Returning true reports the folder as opened. The lambda captures the fixture, so TearDown
    // has to replace it before the fixture is destroyed.
    ShellOpen::SetOpener([this](const QUrl& u) {
      Opened << u.toLocalFile();
      return true;
    });
  }
  void TearDown() override { ShellOpen::SetOpener({}); }
  SessionBusAt FNoBus{QString()};
  QStringList Opened;
};

TEST_F(ShareService, ShareTextWritesANewFileEachTimeAndCleansUp) {
  QStringList files;
  {
    // The service lives in an inner scope so that its destructor has run before the files are
    // checked for removal; the paths are copied out to outlive it.
    TqvShareService s;
    s.ShareText(QStringLiteral("merhaba"));
    s.ShareText(QStringLiteral("ikinci"));
    files = s.TemporaryFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_NE(files[0], files[1]);
    for (const QString& f : files) {
      EXPECT_TRUE(QFileInfo(f).fileName().startsWith(QStringLiteral("QuorvelShare_")));
      EXPECT_TRUE(f.endsWith(QStringLiteral(".txt")));
    }
    QFile f(files[1]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with the three byte UTF-8 mark, followed by the six bytes of the text. The
    // escape \xBF ends at the letter i because that is not a hexadecimal digit.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFikinci"));
    // The second share replaces the first in the item list, while TemporaryFiles keeps both paths.
    EXPECT_EQ(s.Items(), QStringList{QStringLiteral("text:ikinci")});
    EXPECT_EQ(s.LastFilePath(), files[1]);
    if (Clipboard::Available()) {
      EXPECT_EQ(Clipboard::Text(), QStringLiteral("ikinci"));
    }
    // With no reachable bus both shares fall back to the opener, so one folder is recorded per
    // call, in call order.
    EXPECT_EQ(Opened, (QStringList{QFileInfo(files[0]).absolutePath(), QFileInfo(files[1]).absolutePath()}));
  }
  for (const QString& f : files) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
}

TEST_F(ShareService, FilesResolveAgainstTheAssetsRoot) {
  QTemporaryDir dir;
  // Two share calls run but one folder is expected: the relative d.txt is resolved under the
  // assets root, whereas the Share after Clear has nothing left to show.
  const TScriptRun r = RunScript(QStringLiteral(
      "var S: TqvShareService;\nbegin\n"
      "S := TqvShareService.Create;\n"
      "S.AddFile('/abs/a.png');\n"
      "S.AssetsRootPath := '%1';\n"
      "S.AddFile('b.png'); S.AddFile('/abs/c.png');\n"
      "S.ShareFile('d.txt', 'text/plain');\n"
      "S.Clear; S.Share;\n"
      "S.Free;\nend.").arg(dir.path()));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(Opened, (QStringList{dir.path()}));
}

#ifdef QV_HAVE_DBUS

// A private session bus (dbus-daemon on a socket in a temporary folder) for one test.
class PrivateBus {
public:
  // Any failure here leaves the address empty, which the tests take as the sign to skip.
  PrivateBus() {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/dbus-daemon"))) return;
    // Without forking, the daemon stays the direct child that the destructor can kill. It prints
    // its address on standard output, where the loop below picks it up.
    FDaemon.start(QStringLiteral("/usr/bin/dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--address=unix:path=") + FDir.filePath(QStringLiteral("bus"))});
    if (!FDaemon.waitForStarted(5000)) return;
    // Output may arrive in pieces, so it is collected until a full line is there. A wait that
    // times out after five seconds, or a daemon that exits, ends the loop with the address still
    // empty.
    while (FAddress.isEmpty() && FDaemon.waitForReadyRead(5000)) {
      FOut += FDaemon.readAllStandardOutput();
      if (FOut.contains('\n')) FAddress = QString::fromUtf8(FOut.left(FOut.indexOf('\n'))).trimmed();
    }
  }
  ~PrivateBus() {
    // The process has to be gone before its QProcess is destroyed. The socket's folder is declared
    // first and therefore removed last.
    FDaemon.kill();
    FDaemon.waitForFinished(5000);
  }
  const QString& Address() const { return FAddress; }

private:
  QTemporaryDir FDir;
  QProcess FDaemon;
  QByteArray FOut;
  QString FAddress;
};

// A stand-in file manager on the bus, on a thread of its own: it records what ShowItems got.
class FakeFileManager : public QDBusVirtualObject {
public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Returning false leaves other calls unhandled, so Qt answers them with an error.
    if (message.member() != QLatin1String("ShowItems")) return false;
    {
      // The handler runs on the service thread while the test reads the list from its own, hence
      // the lock around the shared list.
      std::lock_guard<std::mutex> guard(Lock);
      Shown << message.arguments().value(0).toStringList();
    }
    // The caller waits for this reply; without it the call would run into its timeout and count as
    // failed.
    connection.send(message.createReply());
    return true;
  }
  QString introspect(const QString&) const override { return QString(); }
  std::mutex Lock;
  QStringList Shown;
};

TEST_F(ShareService, TheLastFileIsShownByTheFileManagerOnTheSessionBus) {
  PrivateBus bus;
  if (bus.Address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  SessionBusAt at(bus.Address());
  FakeFileManager manager;  // destroyed after its thread has ended
  // The destructor ends the event loop and waits, so an early return from a failed ASSERT cannot
  // destroy a running thread.
  struct ServiceThread : QThread {
    ~ServiceThread() override {
      quit();
      wait();
    }
  } serviceThread;
  serviceThread.start();
  manager.moveToThread(&serviceThread);
  // Locals are destroyed in reverse order: this guard disconnects from the bus first, then the
  // thread ends, then the manager goes, and the daemon is killed last. Reordering the declarations
  // would let messages reach a destroyed manager.
  struct Unregister {
    ~Unregister() { QDBusConnection::disconnectFromBus(QStringLiteral("qv-test-file-manager")); }
  } unregister;
  QDBusConnection service = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("qv-test-file-manager"));
  ASSERT_TRUE(service.isConnected());
  ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
  // The stand-in answers once its thread has taken the name and the object.
  QString why;
  bool ready = false;
  // Up to 100 probes are sent, 20 ms apart, each with a timeout of 1000 ms. The probe path ends up
  // in the recorded list, which is why the list is cleared afterwards.
  for (int i = 0; i < 100 && !ready; ++i) {
    ready = QvShowItemsInFileManager({QStringLiteral("/qv-probe")}, 1000, &why);
    if (!ready) QThread::msleep(20);
  }
  ASSERT_TRUE(ready) << why.toStdString();
  {
    std::lock_guard<std::mutex> guard(manager.Lock);
    manager.Shown.clear();
  }
  QString last;
  {
    TqvShareService s;
    s.ShareText(QStringLiteral("merhaba"));
    last = s.LastFilePath();
  }
  // The object is taken off the bus before the list is read, so no later call is recorded.
  service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
  std::lock_guard<std::mutex> guard(manager.Lock);
  // The path is compared as a fully encoded file URL. The service is already destroyed here, so
  // the check works on the string and not on the file.
  EXPECT_EQ(manager.Shown, QStringList{QUrl::fromLocalFile(last).toString(QUrl::FullyEncoded)});
  EXPECT_TRUE(Opened.isEmpty()) << Opened.join(u' ').toStdString();
}

// This bus answers, but nobody owns the file manager's name on it, which is a different failure
// from the unreachable bus of the other tests.
TEST_F(ShareService, ABusWithoutAFileManagerFallsBackToTheFolder) {
  PrivateBus bus;
  if (bus.Address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  SessionBusAt at(bus.Address());
  TqvShareService s;
  s.ShareText(QStringLiteral("merhaba"));
  EXPECT_EQ(Opened, QStringList{QFileInfo(s.LastFilePath()).absolutePath()});
}

#endif

}  // namespace
