#pragma once
// The design-text sanitizer: removes from form text the lines the designer does not keep (window
// placement, tab order and focus settings, form-factor and style-designer settings, event lines).
// The designer applies it when it loads and before it stores form text, and the run preparation
// before form text goes to the runner.
//
// Rules, by trimmed line, compared ignoring case by prefix: "BorderStyle", "TabOrder", "TabStop",
// "CanFocus", "Position =" / "Position=", "Left =" / "Left=", "Top =" / "Top=", "WindowState",
// "FormFactor.", "DesignerMasterStyle", "Transparency" at every depth; "Visible =" / "Visible=" only
// among the root form's own lines (above the text's second object line: a control's visibility is
// kept); and every event binding line (the model's event-line rule, so "Online = True" stays).

#include <QString>

class TStringList;

void SanitizeDesignText(TStringList& ALines);
// The entry used before form text is stored; the same rules.
void SanitizeDesignTextForPersist(TStringList& ALines);

// Whether the sanitizer drops a property of that name (the inspector hides those rows); Visible only
// on the root form.
bool IsDroppedDesignProperty(const QString& AName, bool AIsRootForm);
