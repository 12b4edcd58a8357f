// What the editor frame needs of the IDE around it, as small seams: the project's breakpoint list,
// the interface language of bilingual texts, and the workbench theme's colour roles. The IDE
// project model and the workbench theme plug in here.
#pragma once

#include "ide/editor/syntaxmemocolors.h"

#include <QString>

// The project's breakpoints, by unit name (compared ignoring case) and 1-based editor line.
class IEditorBreakpoints {
 public:
  virtual ~IEditorBreakpoints() = default;
  virtual bool Contains(const QString& AUnitName, int ALine) const = 0;
  // Adds the breakpoint (true) or removes it (false).
  virtual bool Toggle(const QString& AUnitName, int ALine) = 0;
};

// "English|Turkish": the half for the interface language ("en" unless set to "tr"); a text
// without the separator whole.
QString EditorTr(const QString& AText);
void SetEditorLanguage(const QString& ALanguage);

// The colour roles of the workbench theme the editor frame paints with.
struct TEditorTheme {
  bool IsDark = false;
  TAlphaColorValue EditorBackground = 0xFFFAFBFC;
  TAlphaColorValue PanelAlt = 0xFFE9EDF2;
  TAlphaColorValue TextMuted = 0xFF9AA0A6;
  TAlphaColorValue Accent = 0xFF1F61B0;
  TAlphaColorValue Border = 0xFFD1D5DB;
  TAlphaColorValue Text = 0xFF383A42;
  float EditorFontSize = 13;

  static TEditorTheme Light();
  static TEditorTheme Dark();
};
