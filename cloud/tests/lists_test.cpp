// The cloud data lists, the no-reply mail and the notifications.
#include "cloudtest.h"

#include <QDir>

using namespace qvcloud;
using namespace qvcloud::test;

// Adds the two body shapes of the list calls to the fixture: a filter object for reading and a
// one-row array for writing. Both name Alice's firm and project, so passing Bob's token makes a
// call across tenants.
class ListsTest : public CloudTest {
protected:
  TAnswer List(const QString& path, const QString& filterGuid, const QString& filter, const QByteArray& token) {
    return Post(path, Body({{"FirmGuid", kFirmA}, {"ProjectGuid", kProjectA}, {"FilterGuid", filterGuid},
                            {"FilterStr", filter}}),
                token);
  }
  // Wraps members in an array with one row and appends the tenant. members must hold at least one
  // member and no trailing comma: "Name":"x" gives
  // [{"Name":"x","FirmGuid":"...","ProjectGuid":"..."}].
  static QByteArray Row(const QString& members) {
    return "[{" + members.toUtf8() + R"(,"FirmGuid":")" + kFirmA.toLatin1() + R"(","ProjectGuid":")" +
           kProjectA.toLatin1() + "\"}]";
  }
};

TEST_F(ListsTest, ListFilters) {
  const QByteArray t = AliceToken();
  TAnswer all = List("Products/listoff", "", "", t);
  ASSERT_EQ(all.Status, 200);
  EXPECT_EQ(all.Body, R"({"status":true,"message":"","data":[{"Rec_GUID":"E0000000-0000-4000-8000-000000000001",)"
                      R"("Rec_ID":1,"Name":"\u00C7ay","Price":12.5,"Rec_Deleted":0},{"Rec_GUID":)"
                      R"("E0000000-0000-4000-8000-000000000002","Rec_ID":2,"Name":"Simit","Price":10,"Rec_Deleted":0}]})");
  // The path may be in any case, and the GUID filter may have braces and lower-case letters,
  // though the stored GUID has neither.
  EXPECT_EQ(List("products/LISTOFF", "{e0000000-0000-4000-8000-000000000002}", "", t).Data()->Count(), 1);
  // A filter with "=" compares the whole member, so "Name=Simit" finds the row and "Name=Sim"
  // below finds none.
  EXPECT_EQ(List("Products/listoff", "", "Name=Simit", t).First()->GetString("Name"), "Simit");
  EXPECT_EQ(List("Products/listoff", "", "Name=Sim", t).Data()->Count(), 0);
  // Without "=" the filter searches for part of a value and ignores case, also outside ASCII:
  // "çAY" finds "Çay", and "mit" finds "Simit".
  EXPECT_EQ(List("Products/listoff", "", QString::fromUtf8("çAY"), t).Data()->Count(), 1);
  EXPECT_EQ(List("Products/listoff", "", "mit", t).Data()->Count(), 1);
  // A known list without rows answers with an empty array. The last word of the path belongs to
  // the list: Items takes "listof" and Products "listoff", and the other spelling is a 404.
  EXPECT_EQ(List("Items/listof", "", "", t).Data()->Count(), 0);
  EXPECT_EQ(List("Items/listoff", "", "", t).Status, 404);
  EXPECT_EQ(List("Products/listof", "", "", t).Status, 404);
  EXPECT_EQ(List("Unknown/listoff", "", "", t).Status, 404);
}

TEST_F(ListsTest, InsertUpdateDelete) {
  const QByteArray t = AliceToken();
  TAnswer ins = Post("Customers/insertupdate", Row(R"("Name":"Ali","City":"İzmir","Rec_Deleted":0)"), t);
  ASSERT_EQ(ins.Status, 200) << ins.Body.constData();
  const QString guid = ins.First()->GetString("RESULT_GUID");
  EXPECT_GT(ins.First()->GetInteger("RESULT_ID"), 0);
  EXPECT_EQ(ins.First()->GetString("ERR"), "");
  // The row's GUID makes this an update. Only City is sent, so Name must survive, and Rec_Deleted
  // is accepted as a string as well as a number.
  TAnswer upd = Post("Customers/insertupdate", Row(R"("Rec_GUID":")" + guid + R"(","City":"Bursa","Rec_Deleted":"0")"), t);
  // The same RESULT_ID shows that the row was changed in place and no second one was added.
  ASSERT_EQ(upd.First()->GetInteger("RESULT_ID"), ins.First()->GetInteger("RESULT_ID"));
  TAnswer list = List("Customers/listoff", "", "", t);
  ASSERT_EQ(list.Data()->Count(), 1);
  EXPECT_EQ(list.First()->GetString("Name"), "Ali");
  EXPECT_EQ(list.First()->GetString("City"), "Bursa");
  EXPECT_FALSE(list.First()->Contains("FirmGuid"));
  // A GUID that no row has is not taken as an insert. The refusal comes inside the answer's row,
  // as RESULT_ID 0 and a text in ERR.
  TAnswer missing = Post("Customers/insertupdate", Row(R"("Rec_GUID":"E0000000-0000-4000-8000-00000000FFFF","Rec_Deleted":0)"), t);
  EXPECT_EQ(missing.First()->GetInteger("RESULT_ID"), 0);
  EXPECT_EQ(missing.First()->GetString("ERR"), "Row not found.");
  // Deleting is an update with Rec_Deleted 1. It reports the row's id as usual, and the list then
  // leaves the row out.
  TAnswer del = Post("Customers/insertupdate", Row(R"("Rec_GUID":")" + guid + R"(","Rec_Deleted":1)"), t);
  EXPECT_GT(del.First()->GetInteger("RESULT_ID"), 0);
  EXPECT_EQ(List("Customers/listoff", "", "", t).Data()->Count(), 0);
  // Malformed input fails the whole request: an element that is no object, and a row that names no
  // tenant.
  EXPECT_EQ(Post("Customers/insertupdate", "[1]", t).Status, 400);
  EXPECT_EQ(Post("Customers/insertupdate", R"([{"Name":"no tenant"}])", t).Status, 400);
}

TEST_F(ListsTest, OtherMembersRowsAreRefused) {
  const QByteArray bob = BobToken();
  EXPECT_EQ(List("Products/listoff", "", "", bob).Status, 403);
  EXPECT_EQ(Post("Products/insertupdate", Row(R"("Name":"x")"), bob).Status, 403);
  // Bob's own project cannot touch Alice's row by its GUID.
  TAnswer a = Post("Products/insertupdate",
                   R"([{"Rec_GUID":"E0000000-0000-4000-8000-000000000001","Name":"stolen","FirmGuid":")" +
                       kFirmB.toLatin1() + R"(","ProjectGuid":")" + kProjectB.toLatin1() + R"(","Rec_Deleted":0}])",
                   bob);
  // The request passes the tenant check, as Bob names his own project, but the row is not found
  // there. The list below shows that its name is unchanged.
  EXPECT_EQ(a.First()->GetInteger("RESULT_ID"), 0);
  // The literal is split because a hex escape takes in all the hex digits after it, and the "a" of
  // "ay" is one.
  EXPECT_EQ(List("Products/listoff", "", "Name=\xC3\x87" "ay", AliceToken()).Data()->Count(), 1);
}

TEST_F(ListsTest, MailGoesToTheOutbox) {
  const QByteArray t = AliceToken();
  TAnswer a = Post("Mail/SendNoReplay", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA},
                                              {"recipients", "x@example.test"}, {"subject", "Hi"},
                                              {"bodyText", "Merhaba"}}),
                   t);
  ASSERT_EQ(a.Status, 200);
  EXPECT_EQ(LastMailText(), "Merhaba");
  EXPECT_EQ(Post("Mail/SendNoReplay", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"recipients", "x"},
                                            {"subject", "Hi"}, {"bodyText", "x"}}),
                 BobToken())
                .Status,
            403);
}

TEST_F(ListsTest, NotificationsReachTheRecipientsNewestFirst) {
  // Bob joins Alice's firm for this test.
  const QByteArray t = AliceToken();
  TAnswer reg = Post("Notification/RegisterDeviceToken", Body({{"deviceToken", "tok"}, {"deviceId", "{DEV}"}, {"appType", "APP"}}), t);
  EXPECT_EQ(reg.Status, 200);
  ASSERT_EQ(Post("Notification/SendToProject", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA},
                                                     {"title", "One"}, {"body", "first"}}),
                 t)
                .Status,
            200);
  // Moves the service's clock on, so "Two" gets a later time than "One" and the order checked
  // below is certain.
  Svc->SetClockOffset(5);
  ASSERT_EQ(Post("Notification/SendToUser", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA},
                                                  {"toUserGuid", kAlice}, {"title", "Two"}, {"body", "second"}}),
                 t)
                .Status,
            200);
  // Excluded GUIDs are separated by commas. With nobody left to receive it the call still
  // succeeds, and "Three" must be missing from the list below.
  ASSERT_EQ(Post("Notification/SendToProjectExcept",
                 Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"excludedUserGuids", kBob + "," + kAlice},
                       {"title", "Three"}, {"body", "none"}}),
                 t)
                .Status,
            200);
  // Bob is no member of this firm, so he cannot be addressed in it.
  EXPECT_EQ(Post("Notification/SendToUser", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA},
                                                  {"toUserGuid", kBob}, {"title", "x"}, {"body", "x"}}),
                 t)
                .Status,
            404);
  // Ends with an open "filter=", so the text of a filter can simply be appended.
  const QByteArray q = "firmGuid=" + kFirmA.toLatin1() + "&projectGuid=" + kProjectA.toLatin1() + "&filterGuid=&filter=";
  TAnswer list = Call("GET", "Notification/GetNotifications", {}, t, q);
  ASSERT_EQ(list.Status, 200);
  ASSERT_EQ(list.Data()->Count(), 2);
  EXPECT_EQ(list.First()->GetString("Title"), "Two");
  EXPECT_EQ(list.First()->GetString("From_Member_GUID"), kAlice);
  EXPECT_EQ(list.Data()->At(1)->AsObject()->GetString("Title"), "One");
  // "FIRST" is found in the body of "One", so the filter ignores case and looks beyond the title.
  TAnswer filtered = Call("GET", "Notification/GetNotifications", {}, t, q + "FIRST");
  ASSERT_EQ(filtered.Data()->Count(), 1);
  EXPECT_EQ(Call("GET", "Notification/GetNotifications", {}, BobToken(), q).Status, 403);
}
