#pragma once
// IDEDialogs: the IDE's small dialogs as calls that give their answer or none. Every call goes
// to the current answerer; the default one creates, prepares and themes the real form, runs
// it modally, reads it and frees it. Tests install their own answerer and need no window.

#include "ide/model/theme.h"
#include "ide/model/types.h"
#include "ide/workbench/kit/dlgfind.h"
#include "platform/typeinfo/typeof.h"

#include <optional>

class TComponent;
class TForm;
class TIDEProject;

struct TIDENewUnitAnswer {
  QString Name;
  TIDEUnitKind Kind = ukCode;
};

struct TIDEFindInFilesAnswer {
  QString Text;
  bool CaseSensitive = false;
  bool WholeWords = false;
  TIDEFindInFilesScope Scope = ffsProject;
};

// What the options dialog needs: the theme it changes live, the autosave interval it reads
// and writes, and the host's two notifications.
struct TIDEOptionsRequest {
  TIDETheme* Theme = nullptr;
  int AutosaveSeconds = 0;
  TNotifyEvent OnThemeChanged;
  TNotifyEvent OnAutosaveChanged;
};

// The dialogs' window: a single border with only the system menu. Set once the form has its
// final size (a window whose flags changed does not follow later size changes here).
void PrepareDialogWindow(TForm* AForm);

class TIDEDialogAnswerer {
public:
  virtual ~TIDEDialogAnswerer() = default;
  virtual std::optional<TIDENewUnitAnswer> AskNewUnit(TComponent* AOwner, TIDETheme* ATheme) = 0;
  virtual std::optional<QString> AskRenameUnit(TComponent* AOwner, TIDETheme* ATheme, const QString& ACurrentName) = 0;
  // The options dialog has no Cancel; ARequest.AutosaveSeconds leaves with the chosen value.
  virtual void ShowOptions(TComponent* AOwner, TIDEOptionsRequest& ARequest) = 0;
  virtual std::optional<TIDEFindInFilesAnswer> AskFindInFiles(TComponent* AOwner, TIDETheme* ATheme,
                                                               const QString& AInitial) = 0;
  // The document index chosen.
  virtual std::optional<int> AskUnit(TComponent* AOwner, TIDETheme* ATheme, TIDEProject* AProject, int AActiveIndex) = 0;
};

// Runs the real forms.
class TIDEFormDialogAnswerer : public TIDEDialogAnswerer {
public:
  std::optional<TIDENewUnitAnswer> AskNewUnit(TComponent* AOwner, TIDETheme* ATheme) override;
  std::optional<QString> AskRenameUnit(TComponent* AOwner, TIDETheme* ATheme, const QString& ACurrentName) override;
  void ShowOptions(TComponent* AOwner, TIDEOptionsRequest& ARequest) override;
  std::optional<TIDEFindInFilesAnswer> AskFindInFiles(TComponent* AOwner, TIDETheme* ATheme, const QString& AInitial) override;
  std::optional<int> AskUnit(TComponent* AOwner, TIDETheme* ATheme, TIDEProject* AProject, int AActiveIndex) override;
};

namespace IDEDialogs {
// Installs an answerer (not owned; null restores the forms). Returns the previous one.
TIDEDialogAnswerer* SetAnswerer(TIDEDialogAnswerer* AAnswerer);
TIDEDialogAnswerer* Answerer();
std::optional<TIDENewUnitAnswer> AskNewUnit(TComponent* AOwner, TIDETheme* ATheme);
std::optional<QString> AskRenameUnit(TComponent* AOwner, TIDETheme* ATheme, const QString& ACurrentName);
void ShowOptions(TComponent* AOwner, TIDEOptionsRequest& ARequest);
std::optional<TIDEFindInFilesAnswer> AskFindInFiles(TComponent* AOwner, TIDETheme* ATheme, const QString& AInitial);
std::optional<int> AskUnit(TComponent* AOwner, TIDETheme* ATheme, TIDEProject* AProject, int AActiveIndex);
}  // namespace IDEDialogs
