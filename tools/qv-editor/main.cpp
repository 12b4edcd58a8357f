// qv-editor [--dark] [--completion] FILE: edits one file in the IDE's code editor. Ctrl+S saves
// (written beside the file and moved over it). The language follows the file: .sql is SQL,
// otherwise WyxObject or WyxPascal as the text suggests.
#include "ide/editor/editorfile.h"
#include "ide/editor/frameeditor.h"
#include "ide/editor/syntaxmemo.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"

#include <QFileInfo>

#include <cstdio>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qv-editor [--dark] [--completion] FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool dark = false, completion = false;
  QString path;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == u"--dark")
      dark = true;
    else if (a == u"--completion")
      completion = true;
    else if (a.startsWith(u"--") || !path.isEmpty())
      return Usage();
    else
      path = a;
  }
  if (path.isEmpty()) return Usage();
  QvApplication app(argc, argv);
  MainQueue::SetMainThread();

  TEditorFile file;
  QString error;
  if (QFileInfo::exists(path) && !LoadEditorFile(path, file, error)) {
    std::fprintf(stderr, "qv-editor: %s\n", qPrintable(error));
    return 1;
  }

  // The editor writes CR LF; a file written with LF alone keeps its line ends.
  const bool lfOnly = file.Text.contains(u'\n') && !file.Text.contains(QStringLiteral("\r\n"));

  TForm form;
  form.SetCaption(QStringLiteral("qv-editor - ") + QFileInfo(path).fileName());
  form.SetBounds(80, 80, 1000, 700);
  auto* frame = new TFrameEditor(&form);
  frame->SetParent(&form);
  frame->SetAlign(TAlignLayout::Client);
  const TEditorTheme theme = dark ? TEditorTheme::Dark() : TEditorTheme::Light();
  frame->ApplyTheme(&theme);
  frame->SetContent(file.Text);
  TSyntaxMemo* memo = frame->Memo();
  // The frame edits units with completion off; the tool can switch it on.
  memo->SetEnableCompletion(completion);
  memo->SetEnableSnippets(completion);
  if (QFileInfo(path).suffix().compare(QStringLiteral("sql"), Qt::CaseInsensitive) == 0)
    memo->SetSyntaxLanguage(TSyntaxLanguage::slSql);

  uint64_t savedRevision = memo->ContentRevision();
  const auto updateCaption = [&] {
    const bool dirty = memo->ContentRevision() != savedRevision;
    form.SetCaption(QStringLiteral("qv-editor - ") + QFileInfo(path).fileName() + (dirty ? QStringLiteral(" *") : QString()));
  };
  frame->OnContentChanged = updateCaption;
  frame->OnKeyDownHook = [&](quint16& key, QChar& keyChar, TShiftState shift) {
    if (key != 'S' || !shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return;
    key = 0;
    keyChar = QChar();
    file.Text = memo->Text();
    if (lfOnly) file.Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString err;
    if (SaveEditorFile(path, file, err)) {
      savedRevision = memo->ContentRevision();
      updateCaption();
    } else {
      DialogService::ShowMessage(err);
    }
  };
  form.Show();
  frame->FocusMemo();
  return app.exec();
}
