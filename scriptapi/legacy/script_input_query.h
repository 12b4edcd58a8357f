#pragma once
// The input query of scripts: with a prompt, the platform's input box; without one, a small
// dialog of its own, centred on the screen (an edit, "OK" and "Cancel"). Both go to the
// dialog answerer when one is installed (tests, headless hosts).

#include <QString>

#include <memory>

class TForm;

class TQvCenteredInputDialogController {
public:
  explicit TQvCenteredInputDialogController(TForm* form) : Form(form) {}
  void OKClick();
  void CancelClick();
  TForm* Form;  // not owned
};

// The centred dialog, not shown: caption, 300 × 150 client, the edit holding `value`, the two
// buttons wired to `controller` (whose Form is set to the new form). The caller frees both.
std::unique_ptr<TForm> QvCreateCenteredInputDialog(const QString& caption, const QString& value,
                                                   std::unique_ptr<TQvCenteredInputDialogController>& controller);
// The edit of a dialog made by QvCreateCenteredInputDialog.
class TEdit;
TEdit* QvCenteredInputDialogEdit(TForm* dialog);

// True when confirmed; `value` then holds the entered text, else it keeps its value.
bool ScriptInputQuery(const QString& caption, const QString& prompt, QString& value);
