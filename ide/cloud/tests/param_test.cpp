// Unit (parameter) operations: the project's rows against the local cloud, and the readers.
#include "cloudfixture.h"

#include "ide/cloud/apiparam.h"
#include "ide/cloud/apireaders.h"

using namespace qvidecloud::test;

namespace {

// Done ends the wait and Ok tells which of the two events ended it.
struct TListResult {
  bool Done = false;
  bool Ok = false;
  QList<TQuorvelParamItem> Rows;
  TQuorvelApiError Error;
};
// Insert, update and delete report through the same value type, so one collector serves all three.
struct TUnitResult {
  bool Done = false;
  bool Ok = false;
  TQuorvelParamInsertResult Value;
  TQuorvelApiError Error;
};

TQuorvelParamListSuccessEvent Rows(TListResult& r)
{
  // The collector is captured by reference and has to outlive the request, so each test waits for
  // Done before it goes out of scope.
  return [&r](TObject*, const QList<TQuorvelParamItem>& rows) {
    r.Done = r.Ok = true;
    r.Rows = rows;
  };
}
// A template, because it needs only Done and Error, which both collectors have. Ok is not touched
// and stays false.
template <typename R>
TQuorvelApiErrorEvent Err(R& r)
{
  return [&r](TObject*, const TQuorvelApiError& e) {
    r.Done = true;
    r.Error = e;
  };
}
TQuorvelParamInsertSuccessEvent Unit(TUnitResult& r)
{
  return [&r](TObject*, const TQuorvelParamInsertResult& v) {
    r.Done = r.Ok = true;
    r.Value = v;
  };
}

std::unique_ptr<JsonObject> Obj(const char* text) { return ParseJsonObject(QByteArray(text)); }

}  // namespace

TEST_F(CloudClientTest, ListProjectScriptsChecksBeforeEachOfItsTwoRequests)
{
  SignIn();
  ClearLog();
  TListResult r;
  // One id has a leading and the other a trailing space, and the bodies below must show both
  // trimmed.
  Api().Param().ListProjectScripts(QStringLiteral(" ") + kAcme, kDemo + QStringLiteral(" "), Rows(r), Err(r));
  ASSERT_TRUE(PumpUntil([&] { return r.Done; }));
  ASSERT_TRUE(r.Ok) << r.Error.Message.toStdString();
  QStringList names;
  for (const TQuorvelParamItem& p : r.Rows)
    names << p.ModuleName + QLatin1Char(':') + p.ParamName;
  // The order is checked unsorted: the rows of the main script come first, then those of the
  // units, in the order of the two requests.
  EXPECT_EQ(names, (QStringList{"PROJECT.SCRIPT:MAIN", "PROJECT.SCRIPT.UNIT:Form1", "PROJECT.SCRIPT.UNIT:Form1.dfm"}));
  const auto seen = Seen();
  // Each of the two list requests is preceded by its own session check, so checks stand at 0 and 2
  // and the lists at 1 and 3. The lists differ only in the module name.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].Path, "Auth/SessionKontrol");
  EXPECT_EQ(seen[1].Body, QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","moduleName":"PROJECT.SCRIPT",)"
                                         R"("paramName":""})").arg(kAcme, kDemo));
  EXPECT_EQ(seen[2].Path, "Auth/SessionKontrol");
  EXPECT_EQ(seen[3].Body, QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","moduleName":"PROJECT.SCRIPT.UNIT",)"
                                         R"("paramName":""})").arg(kAcme, kDemo));
}

TEST_F(CloudClientTest, UnitInsertUpdateDeleteTour)
{
  SignIn();
  ClearLog();
  TUnitResult ins;
  // Every argument is padded. Ids and names go out trimmed, but the text of the unit keeps its
  // spaces, since it is source code and must not be altered.
  Api().Param().InsertUnit(QStringLiteral(" ") + kAcme, kDemo, QStringLiteral(" PROJECT.SCRIPT.UNIT "),
                           QStringLiteral(" Unit2 "), QStringLiteral(" WyxCode "), QStringLiteral(" unit Unit2; "),
                           Unit(ins), Err(ins));
  ASSERT_TRUE(PumpUntil([&] { return ins.Done; }));
  ASSERT_TRUE(ins.Ok) << ins.Error.Message.toStdString();
  // The update and the delete below address the unit by this id.
  ASSERT_FALSE(ins.Value.ParamGuid.isEmpty());
  EXPECT_EQ(Seen().back().Body,
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","moduleName":"PROJECT.SCRIPT.UNIT",)"
                           R"("paramName":"Unit2","valueStr":"WyxCode","valueText":" unit Unit2; "})")
                .arg(kAcme, kDemo));

  // A line break and a letter outside ASCII test the escaping on the way out and, with the list
  // below, the way back.
  const QString text = QStringLiteral("unit Unit2;\r\n// çay");
  TUnitResult upd;
  Api().Param().UpdateUnit(kAcme, kDemo, kModuleUnit, QStringLiteral("Unit2"), QStringLiteral("WyxCode"),
                           ins.Value.ParamGuid, text, Unit(upd), Err(upd));
  ASSERT_TRUE(PumpUntil([&] { return upd.Done; }));
  ASSERT_TRUE(upd.Ok) << upd.Error.Message.toStdString();
  EXPECT_EQ(upd.Value.ParamGuid, ins.Value.ParamGuid);
  auto seen = Seen();
  EXPECT_EQ(seen.back().Method, "PUT");
  EXPECT_EQ(seen.back().Body,
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","moduleName":"PROJECT.SCRIPT.UNIT",)"
                           R"("paramName":"Unit2","valueStr":"WyxCode","paramGuid":"%3",)"
                           R"("valueText":"unit Unit2;\r\n// \u00E7ay"})")
                .arg(kAcme, kDemo, ins.Value.ParamGuid));

  TListResult listed;
  Api().Param().ListofFirmProjectParams(kAcme, kDemo, kModuleUnit, QStringLiteral("Unit2"), Rows(listed), Err(listed));
  ASSERT_TRUE(PumpUntil([&] { return listed.Done; }));
  ASSERT_TRUE(listed.Ok);
  ASSERT_EQ(listed.Rows.size(), 1);
  // Reading the unit back proves that the stored text equals the one sent, character for
  // character.
  EXPECT_EQ(listed.Rows[0].ValueText, text);

  TUnitResult del;
  Api().Param().DeleteUnit(kAcme, kDemo, kModuleUnit, QStringLiteral("Unit2"), QStringLiteral("WyxCode"),
                           ins.Value.ParamGuid, QString(), Unit(del), Err(del));
  ASSERT_TRUE(PumpUntil([&] { return del.Done; }));
  EXPECT_TRUE(del.Ok) << del.Error.Message.toStdString();
  EXPECT_EQ(Seen().back().Method, "DELETE");

  TUnitResult unknown;
  // The id is well formed but belongs to no unit, so it gets as far as the service and comes back
  // as 404 with the service's message.
  Api().Param().UpdateUnit(kAcme, kDemo, kModuleUnit, QStringLiteral("Nope"), QStringLiteral("WyxCode"),
                           QStringLiteral("D9999999-0000-4000-8000-000000000001"), QStringLiteral("x"), Unit(unknown),
                           Err(unknown));
  ASSERT_TRUE(PumpUntil([&] { return unknown.Done; }));
  EXPECT_FALSE(unknown.Ok);
  EXPECT_EQ(unknown.Error.HttpStatus, 404);
  EXPECT_EQ(unknown.Error.Message, "Unit not found.");
  EXPECT_EQ(unknown.Error.Endpoint, "Params/Unit");
}

TEST(ParamReaders, NormalisingDeletedFlagsAndTheProjectArray)
{
  // The rows cover each rule in turn: a main script without a name becomes MAIN, "Main" is raised
  // to MAIN, and another name such as "Start" is kept. Module names are trimmed and put in upper
  // case, and the 7 is skipped, which leaves four rows.
  auto reply = Obj(R"({"data":[{"moduleName":"project.script","paramName":""},{"Module_Name":" PROJECT.SCRIPT ",)"
                   R"("Param_Name":"Main"},{"moduleName":"PROJECT.SCRIPT","paramName":"Start"},)"
                   R"({"moduleName":"project.script.unit","paramName":" U ","Rec_Deleted":null},7]})");
  QList<TQuorvelParamItem> rows = ParseParamArray(reply->GetArray(QStringLiteral("data")));
  NormalizeScriptParams(rows);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].ModuleName + ":" + rows[0].ParamName, "PROJECT.SCRIPT:MAIN");
  EXPECT_EQ(rows[1].ModuleName + ":" + rows[1].ParamName, "PROJECT.SCRIPT:MAIN");
  EXPECT_EQ(rows[2].ParamName, "Start");
  EXPECT_EQ(rows[3].ModuleName + ":" + rows[3].ParamName, "PROJECT.SCRIPT.UNIT:U");
  EXPECT_EQ(rows[3].RecDeleted, 0);
  // The flag is read as a number: the text "1" gives 1, true gives 0, and 2.7 is cut to 2.
  // "Rec_Deleted" is preferred to "recDeleted".
  EXPECT_EQ(ParseParamItem(Obj(R"({"rec_Deleted":"1"})").get()).RecDeleted, 1);
  EXPECT_EQ(ParseParamItem(Obj(R"({"Rec_Deleted":true})").get()).RecDeleted, 0);
  EXPECT_EQ(ParseParamItem(Obj(R"({"Rec_Deleted":2.7,"recDeleted":1})").get()).RecDeleted, 2);

  // Three rows with the flags 0, 1 and 2. The array must leave out B alone, since only the value 1
  // marks a row to be dropped and 2 is written out with its row.
  QList<TQuorvelParamItem> three(3);
  three[0].ParamName = QStringLiteral("A");
  three[1].ParamName = QStringLiteral("B");
  three[1].RecDeleted = 1;
  three[2].ParamName = QStringLiteral("Ç");
  three[2].RecDeleted = 2;
  EXPECT_EQ(TQuorvelApiParam::ParamsToJsonArray(three),
            R"([{"Param_GUID":"","Module_Name":"","Param_Name":"A","Value_Str":"","Value_Text":"","Rec_Deleted":0},)"
            R"({"Param_GUID":"","Module_Name":"","Param_Name":"\u00C7","Value_Str":"","Value_Text":"","Rec_Deleted":2}])");
  EXPECT_EQ(TQuorvelApiParam::ParamsToJsonArray({}), "[]");
}

TEST(ParamReaders, UnitCompletions)
{
  // UnitDone is called directly with a ready reply, so no client is needed and the events run
  // before it returns.
  TQuorvelApiParam param(nullptr);
  auto empty = Obj(R"({"status":true,"message":"","data":[]})");
  TUnitResult ins, upd;
  // The first argument marks an insert, which needs a new id from the reply. With an empty data
  // array there is none, so the operation fails although the service reported success with status
  // 200.
  param.UnitDone(true, QString(), QStringLiteral("Unit insert failed"), Unit(ins), Err(ins), true, 200, QString(),
                 empty.get());
  EXPECT_FALSE(ins.Ok);
  EXPECT_EQ(ins.Error.Message, "Unit insert succeeded but PARAM_GUID was empty");
  EXPECT_EQ(ins.Error.HttpStatus, 200);
  // An update already knows its id, so the same empty reply is a success. The id passed in is
  // handed back, and the empty message is replaced by "ok".
  param.UnitDone(false, QStringLiteral("G"), QStringLiteral("Unit update failed"), Unit(upd), Err(upd), true, 200,
                 QString(), empty.get());
  ASSERT_TRUE(upd.Ok);
  EXPECT_EQ(upd.Value.ParamGuid, "G");
  EXPECT_EQ(upd.Value.Message, "ok");
  auto full = Obj(R"({"status":true,"message":"m","data":[{"Param_GUID":"P","Result_ID":"3","description":"d"}]})");
  // The reader takes the first object of the data array and turns the text "3" of Result_ID into a
  // number.
  const TQuorvelParamInsertResult r = ParseParamInsertResult(FirstDataObject(full->GetArray(QStringLiteral("data"))), "m");
  EXPECT_EQ(r.ParamGuid, "P");
  EXPECT_EQ(r.ResultId, 3);
  EXPECT_EQ(r.Description, "d");
}
