// Dialogs: captions, the file filter syntax, open and save checks, and no blocking headless.
#include "platform/ui/dialogservice.h"

#include "ui_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DialogService, MessageDialogCarriesItsCaption) {
  TScriptedAnswerer answers;
  answers.Results.push_back(mrYes);
  EXPECT_EQ(DialogService::MessageDialog(QStringLiteral("Soru"), QStringLiteral("Silinsin mi?"), mtConfirmation,
                                         {mbYes, mbNo}, mbNo),
            mrYes);
  EXPECT_EQ(answers.Captions, QStringList{QStringLiteral("Soru")});
  EXPECT_EQ(answers.Shown, QStringList{QStringLiteral("Silinsin mi?")});
}

TEST(DialogService, FiltersTurnIntoQtFilters) {
  struct { const char* in; const char* out; } cases[] = {
      {"Images|*.png;*.jpg|All files|*.*", "Images (*.png *.jpg);;All files (*.*)"},
      {"Text (*.txt)|*.txt", "Text (*.txt)"},
      {"*.txt", "*.txt"},
      {"", ""},
  };
  for (auto k : cases) EXPECT_EQ(QtFileFilter(QString::fromLatin1(k.in)), QString::fromLatin1(k.out)) << k.in;
}

TEST(DialogService, OpenChecksExistenceAndSaveAsksBeforeReplacing) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("a.png"));
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  TScriptedAnswerer answers;
  TFileDialogRequest r;
  r.Filter = QStringLiteral("Images|*.png;*.jpg|All files|*.*");
  r.FilterIndex = 2;
  QString name;
  answers.FileName = dir.filePath(QStringLiteral("missing.png"));
  EXPECT_FALSE(DialogService::OpenFile(r, name));
  EXPECT_TRUE(name.isEmpty());
  r.MustExist = false;
  EXPECT_TRUE(DialogService::OpenFile(r, name));
  ASSERT_EQ(answers.Requests.size(), 2);
  EXPECT_EQ(answers.Requests[0].FilterIndex, 2);

  // Save: an existing file needs a Yes; a new one does not ask; the default extension is added.
  answers.FileName = existing;
  answers.Results.push_back(mrNo);
  EXPECT_FALSE(DialogService::SaveFile(r, name));
  answers.Results.push_back(mrYes);
  EXPECT_TRUE(DialogService::SaveFile(r, name));
  EXPECT_EQ(name, existing);
  const int asked = int(answers.Shown.size());
  answers.FileName = dir.filePath(QStringLiteral("new"));
  r.DefaultExt = QStringLiteral("png");
  EXPECT_TRUE(DialogService::SaveFile(r, name));
  EXPECT_EQ(name, dir.filePath(QStringLiteral("new.png")));
  EXPECT_EQ(int(answers.Shown.size()), asked);
}

TEST(DialogService, HeadlessWithoutAnAnswererRaisesInsteadOfBlocking) {
  TDialogAnswerer* old = DialogService::SetAnswerer(nullptr);
  QString value, file;
  auto message = [](auto f) {
    try {
      f();
    } catch (const EInvalidOperation& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([] { DialogService::ShowMessage(QStringLiteral("x")); }),
            QStringLiteral("Cannot show the message dialog: there is no display and no dialog answerer is installed"));
  EXPECT_FALSE(message([&] { DialogService::InputQuery(QStringLiteral("a"), QStringLiteral("b"), value); }).isEmpty());
  EXPECT_FALSE(message([&] { DialogService::SaveFile(TFileDialogRequest{}, file); }).isEmpty());
  EXPECT_FALSE(message([&] { DialogService::Confirm(QStringLiteral("?")); }).isEmpty());
  DialogService::SetAnswerer(old);
}

#include "platform/ui/dialogs.h"

TEST(DialogComponents, ExecuteAsksTheServiceWithTheirSettings) {
  TScriptedAnswerer answers;
  TSaveDialog save;
  save.SetFilter(QStringLiteral("Text|*.txt"));
  save.SetFilterIndex(1);
  save.SetDefaultExt(QStringLiteral("txt"));
  save.SetOptions(TOpenOptions{ofOverwritePrompt});
  EXPECT_FALSE(save.Execute());  // cancelled
  QTemporaryDir dir;
  answers.FileName = dir.filePath(QStringLiteral("notes"));
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName(), dir.filePath(QStringLiteral("notes.txt")));
  ASSERT_EQ(answers.Requests.size(), 2);
  EXPECT_TRUE(answers.Requests[1].OverwritePrompt);
  EXPECT_EQ(answers.Requests[1].Filter, QStringLiteral("Text|*.txt"));
  TOpenDialog open;
  open.SetOptions(TOpenOptions{ofFileMustExist});
  EXPECT_FALSE(open.Execute());  // notes.txt does not exist
}
