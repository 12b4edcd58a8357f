// SQLite files: encryption by key, files that are no database, locks held by another process,
// and the library this layer links.
#include "platform/data/sqlite/sqliteconnection.h"
#include "platform/data/sqlite/sqlitequery.h"
#include "platform/rtl/testing/qstring_printer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Exercises SQLite files on disk: opening with right, wrong and absent keys, writing against
// another process's lock, and opening a path that does not exist; one test also checks which
// library is in use. Configure fills the connection parameters, MakeDb creates a file with one
// row, and OpenError turns an open attempt into its message. Sha256 gives a digest that is
// compared before and after a refused open, to show that the file was left unchanged.
QByteArray Sha256(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Password is set only when one is given, so a connection to a plain file carries no such
// parameter.
void Configure(TFDConnection& c, const QString& path, const QString& password = QString()) {
  c.Params().SetValues("DriverID", "SQLite");
  c.Params().SetValues("Database", path);
  if (!password.isEmpty()) c.Params().SetValues("Password", password);
}

// The connection is local and is destroyed on return, so the tests start with a finished file that
// this function no longer holds open.
void MakeDb(const QString& path, const QString& password) {
  TFDConnection c;
  Configure(c, path, password);
  c.ExecSQL("create table t (id integer primary key, name text); insert into t (name) values ('secret row')");
}

// Creation is switched off so that a wrong path gives an error instead of a new database. Only
// ESQLiteError becomes text; other exceptions reach the test.
QString OpenError(const QString& path, const QString& password) {
  TFDConnection c;
  Configure(c, path, password);
  c.Params().SetValues("CreateDatabase", "False");
  try {
    c.Open();
  } catch (const ESQLiteError& e) {
    return e.Message();
  }
  return QStringLiteral("<opened>");
}

}  // namespace

TEST(SqliteFile, EncryptedFileOpensOnlyWithItsKey) {
  QTemporaryDir dir;
  const QString enc = dir.filePath("enc.db"), plain = dir.filePath("plain.db"), text = dir.filePath("notes.db");
  MakeDb(enc, "k3y'; drop table t; --");
  MakeDb(plain, QString());
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some text, not a database\n");
  }
  QFile f(enc);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray head = f.read(16);
  // A plain SQLite file starts with this text. The second check covers the bytes after the first
  // 16, where an unencrypted row would be readable.
  EXPECT_FALSE(head.startsWith("SQLite format 3"));
  EXPECT_FALSE(f.readAll().contains("secret row"));
  f.close();

  struct Case {
    QString path, password;
  };
  const Case cases[] = {{enc, "wrong"}, {enc, QString()}, {plain, "some key"}, {text, QString()}, {text, "k"}};
  for (const Case& c : cases) {
    QByteArray before = Sha256(c.path);
    EXPECT_EQ(OpenError(c.path, c.password), "file is encrypted or is not a database") << c.path.toStdString();
    EXPECT_EQ(Sha256(c.path), before) << c.path.toStdString();
  }

  TFDConnection ok;
  Configure(ok, enc, "k3y'; drop table t; --");
  TFDQuery q;
  q.SetConnection(&ok);
  q.SQL().SetText("select name from t");
  q.Open();
  EXPECT_EQ(q.FieldByName("name")->AsString(), "secret row");
  q.Close();
  ok.Close();

  // The sqlcipher tool reads it with the same key.
  QProcess tool;
  tool.start("sqlcipher", {enc});
  ASSERT_TRUE(tool.waitForStarted(5000));
  // The quote inside the key is doubled because the key is an SQL literal here: k3y'' stands for
  // the k3y' passed above.
  tool.write("PRAGMA key = 'k3y''; drop table t; --';\nselect name from t;\n.quit\n");
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished(10000));
  EXPECT_TRUE(tool.readAllStandardOutput().contains("secret row"));
}

TEST(SqliteFile, AnotherProcessLockThenRetryWorks) {
  QTemporaryDir dir;
  const QString path = dir.filePath("locked.db");
  MakeDb(path, QString());

  QProcess holder;
  holder.setProcessChannelMode(QProcess::MergedChannels);
  holder.start("sqlcipher", {path});
  ASSERT_TRUE(holder.waitForStarted(5000));
  // LOCKED is printed only after the exclusive transaction has begun and the insert has run, so
  // seeing it in the output means the lock is held.
  holder.write("begin exclusive; insert into t (name) values ('held'); select 'LOCKED';\n");
  ASSERT_TRUE(holder.waitForReadyRead(5000));
  while (!holder.readAll().contains("LOCKED")) ASSERT_TRUE(holder.waitForReadyRead(5000));

  TFDConnection c;
  Configure(c, path);
  c.Params().SetValues("BusyTimeout", "100");
  try {
    c.ExecSQL("insert into t (name) values ('mine')");
    FAIL() << "the write went through a held lock";
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.Message(), "database is locked");
  }
  holder.write("commit;\n.quit\n");
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
  // The connection whose write was just refused must work again without being reopened.
  EXPECT_EQ(c.ExecSQL("insert into t (name) values ('mine')"), 1);
  TFDQuery q;
  q.SetConnection(&c);
  q.SQL().SetText("select count(*) as n from t");
  q.Open();
  // One row from MakeDb, 'held' from the other process and 'mine' from the retry make three; the
  // refused insert added nothing.
  EXPECT_EQ(q.FieldByName("n")->AsInteger(), 3);
}

TEST(SqliteFile, OwnLibraryBesideTheSystemOne) {
  EXPECT_EQ(TFDConnection::LibraryVersion(), "3.15.2");
  // RTLD_LOCAL keeps this library's symbols out of the global scope. Without it the RTLD_DEFAULT
  // lookup below could find them there and would say nothing about our own binary.
  void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using VersionFn = const char* (*)();
  auto version = reinterpret_cast<VersionFn>(dlsym(lib, "sqlite3_libversion"));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), "3.40.1");
  // Asked again now that the second library is loaded, to show that our calls still reach the
  // linked one.
  EXPECT_EQ(TFDConnection::LibraryVersion(), "3.15.2");
  // Our binary exports no SQLite symbol the system library could bind to.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "sqlite3_libversion"), nullptr);
  dlclose(lib);
}

TEST(SqliteFile, MissingFileWithoutCreateFails) {
  QTemporaryDir dir;
  TFDConnection c;
  Configure(c, dir.filePath("none.db"));
  c.Params().SetValues("CreateDatabase", "False");
  EXPECT_THROW(c.Open(), ESQLiteError);
  // The refused open must not leave an empty file behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("none.db")));
  c.Params().SetValues("DriverID", "Oracle");
  EXPECT_THROW(c.Open(), EDatabaseError);
}
