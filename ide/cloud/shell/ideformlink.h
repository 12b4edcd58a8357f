#pragma once
// What the shell knows of the IDE form: an abstract form with the members the navigator and the
// project opening call, made through a factory that the program installs (QuorvelIDE makes its
// TFrmIDE). Without a factory there is no IDE form: opening a project raises "IDE form is not
// available".
#include "platform/ui/form.h"

#include <functional>

class TIDECommandHost;
class TIDEProject;
class TIDETheme;
class TIDEComponentCatalog;
class TIDEScripterService;

// procedure(Sender: TObject; const AProjectJson: string)
struct TPublishToQuorvelEvent : TEventOf<TObject*, QString> {};

class TIDEFormLink : public TForm {
public:
  explicit TIDEFormLink(TComponent* AOwner) : TForm(AOwner) {}

  virtual void ApplyStrings() = 0;
  virtual void ActivatePage() = 0;
  // Nothing for null; else the border style and window state and, when normal, the bounds.
  virtual void SyncBoundsFrom(TForm* AForm) = 0;
  virtual void Detach() = 0;
  virtual void Bind(TIDEProject* AProject, TIDEComponentCatalog* ACatalog, TIDECommandHost* ACommands,
                    TIDEScripterService* AScripter, TIDETheme* ATheme) = 0;
  virtual void ConfigureVersionControl(const QString& AWorkspace, const QString& ATitle,
                                       const QString& ADescription) = 0;
  virtual void StartPublishToApi() = 0;
  virtual void SetPersistBusy(bool ABusy) = 0;
  virtual void HandlePersistSuccess(int ADocIndex) = 0;
  virtual void CancelSaveAll() = 0;
  virtual bool TrySaveToGitWorkspace() = 0;
  // Answered by re-applying the texts (the shell's language switch).
  virtual void RefreshStrings() { ApplyStrings(); }

  TNotifyEvent FOnBack;
  bool FSuppressBack = false;
  TPublishToQuorvelEvent FOnPublishToQuorvel;
  TNotifyEvent FOnLanguageChanged;
};

using TIDEFormFactory = std::function<TIDEFormLink*(TComponent* AOwner)>;
// Installs the factory (an empty one restores the default, which raises).
void SetIDEFormFactory(TIDEFormFactory AFactory);
// A new IDE form from the factory, owned by AOwner; null without a factory.
TIDEFormLink* CreateIDEForm(TComponent* AOwner);
