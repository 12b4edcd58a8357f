#include "ide/editor/editorservices.h"

namespace {
bool gTurkish = false;
}

QString EditorTr(const QString& AText) {
  const qsizetype bar = AText.indexOf(u'|');
  if (bar < 0) return AText;
  return gTurkish ? AText.mid(bar + 1) : AText.left(bar);
}

void SetEditorLanguage(const QString& ALanguage) {
  gTurkish = ALanguage.compare(QStringLiteral("tr"), Qt::CaseInsensitive) == 0;
}

TEditorTheme TEditorTheme::Light() { return {}; }

TEditorTheme TEditorTheme::Dark() {
  TEditorTheme t;
  t.IsDark = true;
  t.EditorBackground = 0xFF0F141C;
  t.PanelAlt = 0xFF161C26;
  t.TextMuted = 0xFF6B7380;
  t.Accent = 0xFF3B82F6;
  t.Border = 0xFF2A3340;
  t.Text = 0xFFC8D0DB;
  return t;
}
