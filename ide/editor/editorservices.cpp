/*
 * Gives the editor frame its bilingual texts, its breakpoint lookups and its colour set. One
 * pinned language, shared by every caller, decides which half of a text EditorTr returns; changing
 * it redraws nothing, so captions have to be applied again afterwards. The breakpoint source
 * forwards to a project list it may lack, and then answers as an empty one. Themes are copied into
 * plain values.
 */
#include "ide/editor/editorservices.h"

#include "ide/model/applib.h"
#include "ide/model/breakpoints.h"
#include "ide/model/theme.h"
#include "platform/rtl/strutils.h"

namespace {
// 0: follow the application context; 1: English; 2: Turkish.
int gPinned = 0;
}

QString EditorTr(const QString& AText) {
  if (gPinned == 0) return Tr(AText);
  const qsizetype bar = AText.indexOf(u'|');
  if (bar < 0) return AText;
  // "Close|Kapat" has its bar at 5, so left(5) gives "Close" and mid(6) gives "Kapat".
  return gPinned == 2 ? AText.mid(bar + 1) : AText.left(bar);
}

void SetEditorLanguage(const QString& ALanguage) {
  if (ALanguage.isEmpty())
    gPinned = 0;
  else
    gPinned = ALanguage.compare(QStringLiteral("tr"), Qt::CaseInsensitive) == 0 ? 2 : 1;
}

bool TIDEBreakpointSource::Contains(const QString& AUnitName, int ALine) const {
  return list_ && list_->Contains(AUnitName, ALine);
}

bool TIDEBreakpointSource::Toggle(const QString& AUnitName, int ALine) {
  return list_ && list_->Toggle(AUnitName, ALine);
}

bool TIDEBreakpointSource::LinesOf(const QString& AUnitName, QList<int>& ALines) const {
  ALines.clear();
  // A missing list still counts as listed, with no lines, which spares the frame a Contains call
  // per line.
  if (!list_) return true;
  for (int i = 0; i < list_->Count(); ++i) {
    const TIDEBreakpoint b = list_->GetItem(i);
    if (SameText(b.UnitName, AUnitName)) ALines.append(b.Line);
  }
  return true;
}

TEditorTheme TEditorTheme::FromIDETheme(const TIDETheme& ATheme) {
  TEditorTheme t;
  t.IsDark = ATheme.DarkMode();
  t.EditorBackground = ATheme.EditorBackground();
  t.PanelAlt = ATheme.PanelAlt();
  t.TextMuted = ATheme.TextMuted();
  t.Accent = ATheme.Accent();
  t.Border = ATheme.Border();
  t.Text = ATheme.Text();
  t.EditorFontSize = float(ATheme.EditorFontSize());
  return t;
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
