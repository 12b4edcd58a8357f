#pragma once
// The component that holds one IDE session's model objects together: the project model, the
// designer's component catalogue, the command host, the script service and the theme. The shell
// hands it a project (a model or cloud project JSON) and installs its callbacks; the workbench
// works on its objects; compile and run go through it to the script service.

#include "ide/model/commands.h"
#include "platform/component/component.h"

#include <QString>

#include <memory>

class TIDEComponentCatalog;
class TIDEProject;
class TIDEScripterService;
class TIDETheme;

class TQuorvelIDE : public TComponent {
public:
  explicit TQuorvelIDE(TComponent* AOwner = nullptr);
  ~TQuorvelIDE() override;

  // The language text later instances start with ("en" until set).
  static void LanguageSet(const QString& ALang);
  QString Language() const { return FLanguage; }

  // Opens a session from another model: the documents are copied (clean, with their last-saved
  // copies; breakpoints are not copied) and the first open one becomes active. EQuorvelException
  // "Designer already started" while a session is open.
  void IDE(const TIDEProject* AProject);
  // Opens a session from cloud project JSON; its errors pass through and leave the component
  // inactive.
  void IDE(const QString& AJSON);
  bool IsRunning() const { return FActive; }
  void HaltIfNeeded();
  // Halts a run; the model keeps its documents.
  void Terminate();
  QString FilesToJson() const;
  bool Compile();
  // A run without debugging.
  bool Execute();

  TIDEProject* Project() const { return FProject.get(); }
  TIDEComponentCatalog* Catalog() const { return FCatalog.get(); }
  TIDECommandHost* Commands() const { return FCommands.get(); }
  TIDEScripterService* Scripter() const { return FScripter.get(); }
  TIDETheme* Theme() const { return FTheme.get(); }

  bool ScripterEnabled() const;
  void SetScripterEnabled(bool AValue);
  bool DarkMode() const;
  void SetDarkMode(bool AValue);
  // Stored in the command host.
  TIDEDocNotify OnSave() const { return FCommands->OnSave; }
  void SetOnSave(TIDEDocNotify AValue) { FCommands->OnSave = std::move(AValue); }
  TIDEDocNotify OnDelete() const { return FCommands->OnDelete; }
  void SetOnDelete(TIDEDocNotify AValue) { FCommands->OnDelete = std::move(AValue); }
  TIDENotify OnRun() const { return FCommands->OnRun; }
  void SetOnRun(TIDENotify AValue) { FCommands->OnRun = std::move(AValue); }
  TIDEGetGuid DoGetGuid() const { return FCommands->DoGetGuid; }
  void SetDoGetGuid(TIDEGetGuid AValue) { FCommands->DoGetGuid = std::move(AValue); }

private:
  std::unique_ptr<TIDEProject> FProject;
  std::unique_ptr<TIDEComponentCatalog> FCatalog;
  std::unique_ptr<TIDECommandHost> FCommands;
  std::unique_ptr<TIDEScripterService> FScripter;
  std::unique_ptr<TIDETheme> FTheme;
  QString FLanguage;
  bool FActive = false;
};
