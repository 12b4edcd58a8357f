// The "Toast" object from a unit on the whole registration: the typed calls, options as the
// second argument or as the message itself, one card at a time on the shown form, Dismiss.
#include "scriptapi/tests/script_api_test_support.h"

#include "components/forms/toasts.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/uiclock.h"
#include "scriptapi/forms/form_navigation.h"

#include <memory>

namespace {

struct ScriptToast : ::testing::Test {
  TRegisteredScripter s;
  std::unique_ptr<TUIClockScope> clock = std::make_unique<TUIClockScope>();
  void SetUp() override {
    TQvToast::ResetForTesting();
    TQvFormNavigation::ClearForTesting();
  }
  void TearDown() override {
    TQvToast::ResetForTesting();
    for (TForm* f : TQvFormNavigation::Stack()) TObject::Free(f);
    MainQueue::CheckSynchronize(0);
    TQvFormNavigation::ClearForTesting();
    clock.reset();
  }
  // Lets the current card fade out and the next one come.
  void Next() {
    (*clock)->Advance(0.3);
    MainQueue::CheckSynchronize(0);
    MainQueue::CheckSynchronize(0);
  }
};

}  // namespace

TEST_F(ScriptToast, TypedCallsQueueCardsThatComeOneAtATime) {
  const TScriptRun r = s.Run(QStringLiteral(
      "var F: TForm;\nbegin\n"
      "  F := TForm.Create(nil);\n  F.Show;\n"
      "  Toast.Success('Kaydedildi');\n"
      "  Toast.Error('Olmadı', '{\"title\":\"Hata\",\"position\":\" TOP \",\"durationMs\":1500}');\n"
      "  Toast.Show('{\"message\":\"json\",\"type\":\"warning\",\"backgroundColor\":\"#112233\"}');\n"
      "  Toast.Info('bilgi');\n"
      "end."));
  ASSERT_EQ(r.Error, QString());
  TQvToastCard* card = TQvToast::CurrentCard();
  ASSERT_TRUE(card);
  EXPECT_EQ(TQvToast::QueuedCount(), 3);
  EXPECT_EQ(card->Owner()->Owner(), TQvFormNavigation::Stack().value(0));
  EXPECT_EQ(card->Entry().Text, QStringLiteral("Kaydedildi"));
  EXPECT_EQ(card->Entry().Background, 0xFF10B981u);
  EXPECT_EQ(card->Entry().DurationMs, 2800);

  // The queue is the process's: another unit's Dismiss closes the card.
  const TScriptRun dismiss = RunScript(QStringLiteral("begin\n  Toast.Dismiss;\nend."));
  ASSERT_EQ(dismiss.Error, QString());
  EXPECT_TRUE(card->Closing());
  Next();
  card = TQvToast::CurrentCard();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->Entry().Text, QStringLiteral("Olmadı"));
  EXPECT_EQ(card->Entry().Title, QStringLiteral("Hata"));
  EXPECT_EQ(card->Entry().Position, QStringLiteral("top"));
  EXPECT_EQ(card->Entry().DurationMs, 1500);
  EXPECT_EQ(card->Entry().Background, 0xFFEF4444u);

  card->CloseCard();
  Next();
  card = TQvToast::CurrentCard();
  ASSERT_TRUE(card);
  // The message was the options: its "message" is the text, its colour over the type's.
  EXPECT_EQ(card->Entry().Text, QStringLiteral("json"));
  EXPECT_EQ(card->Entry().Background, 0xFF112233u);
  EXPECT_EQ(card->Entry().Icon, QString(QChar(0x26A0)));
  EXPECT_EQ(card->Entry().DurationMs, 0);  // an options object without a duration stays

  card->CloseCard();
  Next();
  ASSERT_TRUE(TQvToast::CurrentCard());
  EXPECT_EQ(TQvToast::CurrentCard()->Entry().Background, 0xFF3B82F6u);
  EXPECT_EQ(TQvToast::QueuedCount(), 0);
}
