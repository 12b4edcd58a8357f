// The form members a WyxPascal unit calls on a form it created: caption and title, outer and
// client sizes, window state and position, finding and adopting components, SQL date texts.
#include "engine/scripter/tests/scripter_test_support.h"
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/variant.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <gtest/gtest.h>

namespace {

// Runs short Pascal bodies against a real form and compares the text of Result with an expected
// string. Run wraps a body in a unit that creates F with a nil owner; the creation hook records
// that form, and TearDown frees what is still alive. The table covers values a script can read
// back by itself, while the last test follows the recorded pointer to inspect the title the script
// changed.
struct MemberCase {
  const char* name;
  const char* body;  // statements after "F := TForm.Create(nil);"; they set Result
  const char* expected;
};

void PrintTo(const MemberCase& c, std::ostream* os) { *os << c.name; }

struct FormScript : ::testing::Test {
  scriptertest::Pascal s;
  TForm* form = nullptr;  // the last one made
  // Weak references, because a form may be gone by TearDown; Get then gives null and the form is
  // not freed twice.
  QList<TWeakRef<TForm>> made;
  void SetUp() override {
    TQvFormNavigation::ClearForTesting();
    TQvCoreFormApi::RegisterCoreFormApi(s);
    GComponentCreatedHook.Install(this, [this](TObject* o) {
      // The assignment inside the expression keeps the newest form in form and also adds it to
      // made; other reported objects are passed over.
      if (auto* f = dynamic_cast<TForm*>(o)) made << TWeakRef<TForm>(form = f);
    });
  }
  void TearDown() override {
    for (const TWeakRef<TForm>& f : made)
      if (TForm* live = f.Get()) TObject::Free(live);
    MainQueue::CheckSynchronize(0);
    // The creation hook captures this fixture, so it must not outlive it.
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
  }
  Variant Run(const QString& body) {
    return s.Run(QStringLiteral("var F: TForm;\nbegin\n  F := TForm.Create(nil);\n  %1\nend.").arg(body));
  }
};

class FormMembersFromScripts : public FormScript, public ::testing::WithParamInterface<MemberCase> {};

// Some rows pack two readings into one number: a client size of 707 x 760 gives 707 * 1000 + 760 =
// 707760, and position 4 followed by 1 gives 4 * 10 + 1 = 41.
const MemberCase kCases[] = {
    {"CaptionWritesAndReads", "F.Caption := 'A'; Result := F.Caption; F.qvSetCaption('B'); Result := Result + F.Caption;",
     "AB"},
    {"OuterSizeWrites", "F.Width := 500; F.Height := 400; Result := F.Width * 1000 + F.Height;", "500400"},
    {"ClientSizeIsTheShells", "Result := F.qvWidth * 1000 + F.qvHeight;", "707760"},
    {"WindowStateByOrdinal", "F.qvSetWindowState(2); Result := F.WindowState;", "2"},
    {"WindowStateOutOfRangeIsIgnored", "F.qvSetWindowState(1); F.qvSetWindowState(7); Result := F.WindowState;", "1"},
    {"PositionByOrdinal", "Result := F.Position; F.qvSetPosition(1); Result := Result * 10 + F.Position;", "41"},
    {"FindIgnoresCase", "Result := F.qvFindComponent('btngoback').Name;", "BtnGoBack"},
    {"FindOfAnUnknownNameIsNil", "Result := F.qvFindComponent('Nope') = nil;", "True"},
    {"FindTakesOnlyOwnComponents", "Result := F.qvFindComponent('ChromeIcon') = nil;", "True"},
    {"GetChildAdoptsAComponent", "F.qvGetChild(F.BtnGoBack); Result := F.BtnGoBack.Parent = F;", "True"},
    {"EmptySqlDateIsDayZero", "Result := F.qvSQLDateTimeToDateTime('');", "-693594"},
    {"SqlDateRoundTrips", "Result := F.qvDateTimeToSQLStr(F.qvSQLDateTimeToDateTime(' 2026-12-27 10:20:30 '));",
     "2026-12-27 10:20:30"},
    {"SoundIsActiveIsTheTag", "F.SoundIsActive := True; Result := F.Tag; F.SoundIsActive := False; Result := Result * 10 + F.Tag;",
     "10"},
};

}  // namespace

TEST_P(FormMembersFromScripts, GiveTheirValue) {
  const MemberCase& c = GetParam();
  const Variant r = Run(QString::fromLatin1(c.body));
  // VarToStr lets one string column check numbers, booleans and texts alike.
  EXPECT_EQ(VarToStr(r).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Members, FormMembersFromScripts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MemberCase>& i) { return std::string(i.param.name); });

TEST_F(FormScript, ACaptionWrittenLaterReachesTheTitle) {
  Run(QStringLiteral("F.Caption := 'Demo';"));
  ASSERT_TRUE(form);
  auto* title = dynamic_cast<TText*>(form->FindComponent(QStringLiteral("LblFormTitle")));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->Text(), QStringLiteral("Demo"));
  EXPECT_FALSE(title->Visible());
  Run(QStringLiteral("F.qvSetCaption('Other');"));
  // The second Run made another form and moved the pointer, so the title is looked up again; the
  // earlier one belongs to the first form.
  EXPECT_EQ(dynamic_cast<TText*>(form->FindComponent(QStringLiteral("LblFormTitle")))->Text(), QStringLiteral("Other"));
}
