/*
 * Runs a script that calls Quorvel.ImageChooser, then plays the user's part by clicking the
 * gallery row, while a substitute answerer supplies the file. The script makes three wrong calls,
 * whose messages it logs, and then a right one that leaves a picker session on the form. After the
 * click the script's image must hold the picture and the session must be gone.
 */
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/ui/shapes.h"
#include "services/device/imagepicker/image_picker.h"
#include "services/json/testing/script_run.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Answers dialogs without opening a window, so the test never waits for a person. OpenFile returns
// Answer as a confirmed choice.
class TGalleryAnswerer : public TDialogAnswerer {
public:
  QString Answer;
  void ShowMessage(const QString&) override {}
  TModalResult MessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override { return mrOk; }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  bool OpenFile(const QString&, const QString&, QString& fileName) override {
    fileName = Answer;
    return true;
  }
};

// The form exists only as a variable of the script, so the test finds it through the screen's
// list; null when no form has the name.
TForm* FormNamed(const QString& name) {
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (Screen()->Forms(i)->Name() == name) return Screen()->Forms(i);
  return nullptr;
}

TEST(ImageChooserMember, ScriptPicksAPictureFromTheGallery) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("pick.png"));
  // Unequal sides let the size check at the end recognise this picture and notice swapped
  // dimensions.
  QImage picture(9, 4, QImage::Format_ARGB32);
  picture.fill(0xFF445566);
  ASSERT_TRUE(picture.save(file));
  TGalleryAnswerer answerer;
  answerer.Answer = file;
  // The answerer lives on the stack, so the previous one must be put back before this test
  // returns.
  TDialogAnswerer* previous = DialogService::SetAnswerer(&answerer);

  const TQvScriptOutcome out = QvRunScriptUnit(QStringLiteral(
      "var F: TForm; I: TImage;\n"
      "begin\n"
      "  F := TForm.CreateNew(nil);\n"
      "  F.Name := 'PickerForm';\n"
      "  I := TImage.Create(F);\n"
      "  I.Parent := F;\n"
      "  I.Name := 'Viewer';\n"
      "  try Quorvel.ImageChooser(nil, I); except QuorvelLog(LastExceptionMessage); end;\n"
      "  try Quorvel.ImageChooser(F, nil); except QuorvelLog(LastExceptionMessage); end;\n"
      "  try Quorvel.ImageChooser(I, I); except QuorvelLog(LastExceptionMessage); end;\n"
      "  Quorvel.ImageChooser(F, I);\n"
      "  QuorvelLog('shown');\n"
      "end.\n"));
  // One message for each wrong call, in script order. "shown" proves that the last call returns at
  // once instead of waiting for a choice.
  EXPECT_EQ(out.Transcript(), QStringLiteral("ImageChooser: sahip form boş olamaz.\n"
                                             "ImageChooser: hedef görsel boş olamaz.\n"
                                             "ImageChooser: ilk parametre TForm olmalıdır.\n"
                                             "shown"));
  TForm* form = FormNamed(QStringLiteral("PickerForm"));
  ASSERT_NE(form, nullptr);
  auto* image = dynamic_cast<TImage*>(form->FindComponent(QStringLiteral("Viewer")));
  ASSERT_NE(image, nullptr);
  TQvImagePickerSession* session = nullptr;
  // The session is a component of the form, which is how it can be found here and how its end is
  // checked later.
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* s = dynamic_cast<TQvImagePickerSession*>(form->Components(i))) session = s;
  ASSERT_NE(session, nullptr);
  // The gallery row: after the handle, the title, the subtitle and the camera row.
  session->Card()->Controls(4)->Click();
  // The pick is completed by queued events, and one event may post another, so several rounds are
  // run.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(image->Bitmap()->Image().size(), QSize(9, 4));
  for (int i = 0; i < form->ComponentCount(); ++i)
    EXPECT_EQ(dynamic_cast<TQvImagePickerSession*>(form->Components(i)), nullptr);
  // The form outlives the script run and has to be freed here.
  TObject::Free(form);
  DialogService::SetAnswerer(previous);
}

}  // namespace
