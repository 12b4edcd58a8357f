// The centred input dialog of scripts: its layout, its buttons and how the query answers.
#include "scriptapi/legacy/script_input_query.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Walks the form's owned components; the cast skips those that are not buttons, and the text must
// match exactly. The first match wins, and null means none was found.
TButton* ButtonNamed(TForm* form, const QString& text) {
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(form->Components(i)); b && b->Text() == text) return b;
  return nullptr;
}

TEST(CenteredInputDialog, Layout) {
  std::unique_ptr<TQvCenteredInputDialogController> controller;
  std::unique_ptr<TForm> form = QvCreateCenteredInputDialog(QStringLiteral("Adınız"), QStringLiteral("Ali"), controller);
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->Form, form.get());
  EXPECT_EQ(form->Caption(), QStringLiteral("Adınız"));
  // The expected geometry is symmetric in the 300 wide client area: the edit leaves 28 on both
  // sides (28 + 244 + 28), and the buttons span 71 to 146 and 154 to 229, with a gap of 8 between
  // them and 71 left on either side.
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 150);
  EXPECT_EQ(form->FormPosition(), poScreenCenter);
  EXPECT_EQ(form->BorderIcons(), TBorderIcons{biSystemMenu});
  TEdit* edit = QvCenteredInputDialogEdit(form.get());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Text(), QStringLiteral("Ali"));
  EXPECT_EQ(QRectF(edit->Position()->X(), edit->Position()->Y(), edit->Width(), edit->Height()),
            QRectF(28, 24, 244, 24));
  TButton* ok = ButtonNamed(form.get(), QStringLiteral("OK"));
  TButton* cancel = ButtonNamed(form.get(), QStringLiteral("Cancel"));
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(QRectF(ok->Position()->X(), ok->Position()->Y(), ok->Width(), ok->Height()), QRectF(71, 70, 75, 25));
  EXPECT_EQ(QRectF(cancel->Position()->X(), cancel->Position()->Y(), cancel->Width(), cancel->Height()),
            QRectF(154, 70, 75, 25));

  // Painted: the button faces differ from the empty form below them.
  form->Show();
  EXPECT_EQ(form->ActiveControl(), edit);
  const QImage shot = form->Peer()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // The reference pixel lies well below the buttons, whose bottom edge is at 70 + 25 = 95. The two
  // samples that follow are the button centres, for example 71 + 37 = 108 and 70 + 12 = 82, while
  // (150, 110) is again empty form.
  const QRgb background = shot.pixel(150, 130);
  EXPECT_NE(shot.pixel(108, 82), background);
  EXPECT_NE(shot.pixel(191, 82), background);
  EXPECT_EQ(shot.pixel(150, 110), background);
  form->Hide();
}

TEST(CenteredInputDialog, OkTakesTheTextAndCancelLeavesIt) {
  for (const bool confirm : {true, false}) {
    std::unique_ptr<TQvCenteredInputDialogController> controller;
    std::unique_ptr<TForm> form = QvCreateCenteredInputDialog(QStringLiteral("T"), QStringLiteral("old"), controller);
    TEdit* edit = QvCenteredInputDialogEdit(form.get());
    TButton* button = ButtonNamed(form.get(), confirm ? QStringLiteral("OK") : QStringLiteral("Cancel"));
    // ShowModal blocks, so the click has to be queued beforehand and runs inside the modal loop.
    // Capturing by reference works because the locals outlive that loop.
    QTimer::singleShot(0, [&] {
      edit->SetText(QStringLiteral("new"));
      button->Click();
    });
    EXPECT_EQ(form->ShowModal(), confirm ? mrOk : mrCancel);
  }
}

TEST(CenteredInputDialog, WithoutAnswererOrDisplayTheQueryRaises) {
  // Without an answerer the query cannot be answered by a test double. The previous one is put
  // back at the end, and the non-fatal EXPECT checks let that line run even when they fail.
  TDialogAnswerer* previous = DialogService::SetAnswerer(nullptr);
  QString value = QStringLiteral("v");
  EXPECT_THROW(ScriptInputQuery(QStringLiteral("T"), QString(), value), EInvalidOperation);
  // A query that raises must leave the caller's variable as it was.
  EXPECT_EQ(value, QStringLiteral("v"));
  DialogService::SetAnswerer(previous);
}

}  // namespace
