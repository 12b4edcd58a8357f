/*
 * Loads a form text into a designer harness, hooks Ctrl+S on the harness window and writes the
 * edited text back. Save works on the harness and the path that Open stored, so Open has to
 * succeed first.
 */
#include "designertool.h"

#include "ide/designer/designer.h"
#include "ide/model/document.h"
#include "platform/os/paths.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Larger files are not form texts the designer would read.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

bool ReadText(const QString& APath, QString& AText, QString& AError) {
  QFile f(APath);
  if (!f.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("cannot open %1: %2").arg(APath, f.errorString());
    return false;
  }
  // Checked before readAll, so an oversized file is never pulled into memory.
  if (f.size() > kMaxFileBytes) {
    AError = QStringLiteral("%1 is too large for a form text").arg(APath);
    return false;
  }
  AText = QString::fromUtf8(f.readAll());
  return true;
}

// The unit's name: the root object's, else the file's base name, else Form1.
QString UnitName(const QString& AText, const QString& APath) {
  TStringList lines;
  lines.SetText(AText);
  QString name, cls;
  TIDEDesigner::ReadDfmHeader(lines, name, cls);
  if (!name.isEmpty()) return name;
  // With no name in the header, "a/FrmX.dfm" gives FrmX, and an empty path gives Form1.
  const QString base = QFileInfo(APath).completeBaseName();
  return base.isEmpty() ? QStringLiteral("Form1") : base;
}

}  // namespace

bool TDesignerTool::Open(const QString& APath, QString& AError) {
  FPath = APath;
  QString text;
  // A path that does not exist is no error: the text stays empty and a later Save writes to that
  // path.
  if (!APath.isEmpty() && QFileInfo::exists(APath) && !ReadText(APath, text, AError)) return false;
  FHarness = std::make_unique<TIDEDesignHarness>(text, UnitName(text, APath));
  if (!FHarness->LoadError().isEmpty()) {
    AError = FHarness->LoadError();
    return false;
  }
  TForm* window = FHarness->Window();
  window->SetCaption(QStringLiteral("qv-designer - ") +
                     (APath.isEmpty() ? FHarness->Doc()->Name : QFileInfo(APath).fileName()));
  TKeyEvent keys;
  // The handler keeps a bare pointer to this tool, so the tool must stay at its address while the
  // window can send keys.
  static_cast<TMethod&>(keys) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState shift) {
        auto* tool = static_cast<TDesignerTool*>(d);
        // Either the key code or the character may identify S. With Alt held as well, the key goes
        // on to the harness like any other.
        if ((key == 'S' || ch.toUpper() == QLatin1Char('S')) && shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
          key = 0;
          ch = QChar();
          QString error;
          if (!tool->Save(error)) DialogService::ShowMessage(error);
          return;
        }
        tool->Harness()->ProcessKeyDown(key, ch, shift);
      });
  window->OnKeyDown = keys;
  return true;
}

bool TDesignerTool::Save(QString& AError) {
  const QByteArray out = FHarness->SavedText().toUtf8();
  if (FPath.isEmpty()) {
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
  } else if (!Paths::WriteFileAtomic(FPath, out, &AError)) {
    return false;
  }
  // Reached only after the write, so a failed save leaves the document dirty.
  FHarness->Doc()->ClearDirty();
  return true;
}
