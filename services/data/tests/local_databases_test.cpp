// The local-database members of the global object on temporary SQLite files.
#include "services/data/data_access.h"
#include "services/data/legacy_data_access_registry.h"
#include "services/json/testing/script_run.h"

#include "scriptapi/globals/global_object.h"
#include "scriptapi/system_globals.h"

#include <QCryptographicHash>

namespace {

// The initialiser registers the environment during static initialisation, before the tests run.
// gtest takes ownership of the object; the variable is only the means of making that call.
[[maybe_unused]] const auto* gEnv =
    ::testing::AddGlobalTestEnvironment(new TQvServiceTestEnvironment([] { QvInitDataAccess(); }));

// Builds a whole script from statements: vars "Q: TObject" puts the line "var Q: TObject;" before
// begin, and empty vars leave that line out.
QString Pas(const QString& body, const QString& vars = QString()) {
  return (vars.isEmpty() ? QString() : QStringLiteral("var ") + vars + QStringLiteral(";\n")) +
         QStringLiteral("begin\n") + body + QStringLiteral("\nend.");
}

// Gives an empty array when the file cannot be opened, which differs from the 32 bytes of a real
// digest.
QByteArray FileHash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Resets the project state on both sides of a test, so none inherits another's connection.
// TearDown runs before Dir is destroyed, so the SQLite connection is gone before its folder is
// removed.
class LocalDatabases : public ::testing::Test {
protected:
  void SetUp() override { TQvSystemGlobals::ResetProjectState(); }
  void TearDown() override { TQvSystemGlobals::ResetProjectState(); }
  QTemporaryDir Dir;
};

// The path has two missing folders and spaces around it, which must be trimmed. The query comes
// back unopened, hence the False in the log, and passing an object that is no dataset gives "[]"
// instead of an error. FieldText('B') finds column b because case is ignored.
TEST_F(LocalDatabases, ConnectCreatesFolderAndFileThenQueriesAndJson) {
  const QString file = Dir.filePath(QStringLiteral("new/sub/app.db"));
  const TQvScriptOutcome r = QvRunScriptUnit(Pas(
      QStringLiteral("QuorvelLog(BoolToStr(Quorvel.DBSQLiteConnect('  %1  ', '')));\n"
                     "Quorvel.DBSQLiteExec('create table t(a integer, b text); insert into t values (1, ''x'')');\n"
                     "Q := Quorvel.DBSQLiteQueryWith('select a, b from t');\n"
                     "QuorvelLog(BoolToStr(Q.Active));\n"
                     "Q.Open;\n"
                     "QuorvelLog(Quorvel.DBDatasetGetAsJSON(Q));\n"
                     "QuorvelLog(Quorvel.DBDatasetGetAsJSON(Quorvel));\n"
                     "QuorvelLog(Q.FieldText('B') + IntToStr(Q.FieldInteger('a')));\n"
                     "Q.Free;")
          .arg(file),
      QStringLiteral("Q: TqvSQLiteQuery")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"True", "False", "[{\"a\":1,\"b\":\"x\"}]", "[]", "x1"}));
  EXPECT_TRUE(QFileInfo(file).isFile());
}

// The first call passes empty SQL, yet the message is about the missing connection, so that check
// comes before the one on the SQL. A blank path raises instead of returning False, and the
// connection stays nil.
TEST_F(LocalDatabases, GuardsBeforeTheFirstConnect) {
  const TQvScriptOutcome r = QvRunScriptUnit(Pas(QStringLiteral(
      "try Quorvel.DBSQLiteQueryWith(''); except QuorvelLog(LastExceptionClassName + ': ' + LastExceptionMessage); end;\n"
      "try Quorvel.DBSQLiteExec('select 1'); except QuorvelLog(LastExceptionClassName + ': ' + LastExceptionMessage); end;\n"
      "try Quorvel.DBSQLiteConnect('   ', ''); except QuorvelLog(LastExceptionClassName + ': ' + LastExceptionMessage); end;\n"
      "if Quorvel.DBSQLiteConnection = nil then QuorvelLog('no connection');")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"EInvalidOperation: DBSQLiteQueryWith: önce DBSQLiteConnect çağrılmalıdır.",
                                "EInvalidOperation: DBSQLiteExec: önce DBSQLiteConnect çağrılmalıdır.",
                                "EArgumentException: DBSQLiteConnect: veritabanı yolu boş olamaz.", "no connection"}));
}

// With a connection present the check on the SQL is reached; text of spaces alone counts as empty.
TEST_F(LocalDatabases, EmptySqlAfterConnect) {
  const QString file = Dir.filePath(QStringLiteral("a.db"));
  const TQvScriptOutcome r = QvRunScriptUnit(Pas(QStringLiteral(
      "Quorvel.DBSQLiteConnect('%1', '');\n"
      "try Quorvel.DBSQLiteQueryWith('  '); except QuorvelLog(LastExceptionMessage); end;\n"
      "try Quorvel.DBSQLiteExec(''); except QuorvelLog(LastExceptionMessage); end;").arg(file)));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"DBSQLiteQueryWith: SQL metni boş olamaz.", "DBSQLiteExec: SQL metni boş olamaz."}));
}

TEST_F(LocalDatabases, EncryptedFileAndAWrongPasswordLeaveTheFileAlone) {
  const QString file = Dir.filePath(QStringLiteral("secret.db"));
  TQvScriptOutcome r = QvRunScriptUnit(Pas(QStringLiteral(
      "Quorvel.DBSQLiteConnect('%1', 'correct horse');\n"
      "Quorvel.DBSQLiteExec('create table s(v text); insert into s values (''hidden'')');").arg(file)));
  ASSERT_EQ(r.Error, QString());
  // Closes the connection, so the raw bytes and the hash below are taken from a file no longer in
  // use.
  TQvSystemGlobals::ResetProjectState();
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A plain SQLite file would hold the inserted text readably, so its absence shows that the
    // content is encrypted.
    EXPECT_FALSE(f.readAll().contains("hidden"));
  }
  const QByteArray before = FileHash(file);
  r = QvRunScriptUnit(Pas(QStringLiteral(
      "try Quorvel.DBSQLiteConnect('%1', 'wrong'); except QuorvelLog(LastExceptionMessage); end;\n"
      "QuorvelLog(Quorvel.DBLastError);\n"
      "try Quorvel.DBSQLiteConnect('%1', ''); except QuorvelLog(LastExceptionMessage); end;\n"
      "QuorvelLog(BoolToStr(Quorvel.DBSQLiteConnect('%1', 'correct horse')));\n"
      "Q := Quorvel.DBSQLiteQueryWith('select v from s'); Q.Open; QuorvelLog(Q.FieldText('v')); Q.Free;").arg(file),
      QStringLiteral("Q: TqvSQLiteQuery")));
  EXPECT_EQ(r.Error, QString());
  ASSERT_EQ(r.Log.size(), 5);
  EXPECT_TRUE(r.Log[0].startsWith(QStringLiteral("DBSQLiteConnect: "))) << r.Log[0].toStdString();
  // DBLastError holds the exception's reason without the member's prefix. The script reads it
  // before the next attempt can replace it.
  EXPECT_EQ(QStringLiteral("DBSQLiteConnect: ") + r.Log[1], r.Log[0]);
  EXPECT_TRUE(r.Log[2].startsWith(QStringLiteral("DBSQLiteConnect: "))) << r.Log[2].toStdString();
  EXPECT_EQ(r.Log.mid(3), (QStringList{"True", "hidden"}));
  // Neither password may appear in a message: "wrong" is the refused one, "horse" part of the
  // right one.
  for (const QString& line : r.Log) EXPECT_FALSE(line.contains(QStringLiteral("wrong")) || line.contains(QStringLiteral("horse")));
  // Closes the connection that did open, so the hash covers a file at rest. Two refused attempts
  // and one select must leave every byte as it was.
  TQvSystemGlobals::ResetProjectState();
  EXPECT_EQ(FileHash(file), before);
}

// The value of n contains a quote and a drop statement. Bound as a parameter it is plain text that
// matches no row, so only "b" from m is found, and the second query still finds the table. Its
// rows are a, b, c: two NextRow calls reach c, and FirstRow goes back to a.
TEST_F(LocalDatabases, ParametersKeepOutsideInputOutOfTheSql) {
  const QString file = Dir.filePath(QStringLiteral("p.db"));
  const TQvScriptOutcome r = QvRunScriptUnit(Pas(
      QStringLiteral("Quorvel.DBSQLiteConnect('%1', '');\n"
                     "Quorvel.DBSQLiteExec('create table t(n text); insert into t values (''a''), (''b''), (''c'')');\n"
                     "Q := Quorvel.DBSQLiteQueryWith('select n from t where n = :n or n = :m order by n');\n"
                     "Q.ParamByName('n').AsString := 'x''; drop table t; --';\n"
                     "Q.ParamByName('m').AsString := 'b';\n"
                     "Q.Open;\n"
                     "while Q.Found do begin QuorvelLog(Q.FieldText('n')); Q.NextRow; end;\n"
                     "Q.Free;\n"
                     "Q := Quorvel.DBSQLiteQueryWith('select n from t order by n'); Q.Open;\n"
                     "Q.NextRow; Q.NextRow; QuorvelLog(BoolToStr(Q.Found) + Q.FieldText('n'));\n"
                     "QuorvelLog(BoolToStr(Q.FirstRow) + Q.FieldText('n')); Q.Free;")
          .arg(file),
      QStringLiteral("Q: TqvSQLiteQuery")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"b", "Truec", "Truea"}));
}

// After nil is assigned, the property still returns the same object and DBSQLiteExec still works
// on it. The query object exists as soon as the connect has succeeded, before any SQL is given.
TEST_F(LocalDatabases, WritingTheConnectionPropertyOnlyStoresIt) {
  const QString file = Dir.filePath(QStringLiteral("c.db"));
  const TQvScriptOutcome r = QvRunScriptUnit(Pas(
      QStringLiteral("Quorvel.DBSQLiteConnect('%1', '');\n"
                     "C := Quorvel.DBSQLiteConnection;\n"
                     "Quorvel.DBSQLiteConnection := nil;\n"
                     "if Quorvel.DBSQLiteConnection = C then QuorvelLog('unchanged');\n"
                     "if Quorvel.DBSQLiteQuery <> nil then QuorvelLog('has query');\n"
                     "QuorvelLog(BoolToStr(Quorvel.DBSQLiteExec('create table z(a)')));")
          .arg(file),
      QStringLiteral("C: TObject")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"unchanged", "has query", "True"}));
}

TEST(DataAccessRegistry, StepNineHasItsBodyAndTheSQLitePart) {
  for (const TQvRegistrationStep& step : TQvScriptRegistry::Steps()) {
    if (step.Number == 9) {
      EXPECT_FALSE(step.IsStandIn);
    }
  }
  EXPECT_FALSE(TQvLegacyDataAccessRegistry::IsEmpty(4));
  // A query made with Create(nil) is not active, so Found stops at Active() and is False without
  // asking Eof().
  const TQvScriptOutcome r = QvRunScriptUnit(Pas(QStringLiteral(
      "Q := TqvSQLiteQuery.Create(nil); QuorvelLog(BoolToStr(Q.Found)); Q.Free;"), QStringLiteral("Q: TqvSQLiteQuery")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("False")});
}

}  // namespace
