// What the editor frame needs of the IDE around it, as small seams: the project's breakpoint list,
// the interface language of bilingual texts, and the workbench theme's colour roles. The IDE
// project model and the workbench theme plug in here.
#pragma once

#include "ide/editor/syntaxmemocolors.h"

#include <QList>
#include <QString>

class TIDEBreakpointList;
class TIDETheme;

// The project's breakpoints, by unit name (compared ignoring case) and 1-based editor line.
class IEditorBreakpoints {
 public:
  virtual ~IEditorBreakpoints() = default;
  virtual bool Contains(const QString& AUnitName, int ALine) const = 0;
  // Adds the breakpoint (true) or removes it (false).
  virtual bool Toggle(const QString& AUnitName, int ALine) = 0;
  // The unit's breakpoint lines, when the source can list them (so a refresh need not ask
  // every line of a long unit); false leaves the frame asking Contains per line.
  virtual bool LinesOf(const QString& AUnitName, QList<int>& ALines) const {
    Q_UNUSED(AUnitName);
    Q_UNUSED(ALines);
    return false;
  }
};

// The project model's breakpoint list seen through the seam (the list is not owned).
class TIDEBreakpointSource : public IEditorBreakpoints {
 public:
  explicit TIDEBreakpointSource(TIDEBreakpointList* AList) : list_(AList) {}
  bool Contains(const QString& AUnitName, int ALine) const override;
  bool Toggle(const QString& AUnitName, int ALine) override;
  bool LinesOf(const QString& AUnitName, QList<int>& ALines) const override;
  TIDEBreakpointList* List() const { return list_; }

 private:
  TIDEBreakpointList* list_;
};

// "English|Turkish": the half for the interface language (the application context's, as the
// IDE model's Tr picks it); a text without the separator whole.
QString EditorTr(const QString& AText);
// Pins the editor's language ("en" or "tr") without touching the application's settings (tools
// and tests); an empty text follows the application context again.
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
  // The workbench theme's roles (its text colour for the hover label, not the muted one).
  static TEditorTheme FromIDETheme(const TIDETheme& ATheme);
};
