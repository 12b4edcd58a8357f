/*
 * Owns the objects of one IDE session and guards its start and end. A session begins through one
 * of the two IDE overloads, which fill the owned project and then set FActive; Terminate halts the
 * script service and resets the flag, after which a new session may begin. Compile and Execute
 * pass that same project to the script service. The command host holds a plain pointer to the
 * project, which dictates the order of construction and destruction.
 */
#include "ide/model/runhost/quorvelide.h"

#include "ide/designer/componentcatalog.h"
#include "ide/model/document.h"
#include "ide/model/jsonio.h"
#include "ide/model/project.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/model/theme.h"
#include "platform/rtl/exceptions.h"

namespace {
// A function-local static is initialised on first use, so it is ready even for a caller running
// during static initialisation. Constructors copy it, so a later LanguageSet does not affect
// existing instances.
QString& ProcessLanguage()
{
  static QString language = QStringLiteral("en");
  return language;
}

void RaiseIfActive(bool AActive)
{
  if (AActive)
    throw EQuorvelException(QStringLiteral("Designer already started"));
}
}  // namespace

TQuorvelIDE::TQuorvelIDE(TComponent* AOwner)
    : TComponent(AOwner),
      FProject(std::make_unique<TIDEProject>()),
      FCatalog(std::make_unique<TIDEComponentCatalog>()),
      FLanguage(ProcessLanguage())
{
  FCatalog->RegisterDefaults();
  FCommands = std::make_unique<TIDECommandHost>(FProject.get());
  FScripter = std::make_unique<TIDEScripterService>();
  FTheme = std::make_unique<TIDETheme>();
}

TQuorvelIDE::~TQuorvelIDE()
{
  // A run is halted while the project and the other services still exist. The command host is then
  // released before the project it points to.
  HaltIfNeeded();
  FActive = false;
  FScripter.reset();
  FTheme.reset();
  FCommands.reset();
  FCatalog.reset();
  FProject.reset();
}

void TQuorvelIDE::LanguageSet(const QString& ALang) { ProcessLanguage() = ALang; }

void TQuorvelIDE::IDE(const TIDEProject* AProject)
{
  // Checked before Clear, so a refused call leaves the open session's documents untouched.
  RaiseIfActive(FActive);
  FProject->Clear();
  if (AProject) {
    int firstOpen = -1;
    for (int i = 0; i < AProject->Count(); ++i) {
      const TIDEDocument* source = AProject->GetDocument(i);
      TIDEDocument* copy = FProject->AddDocument();
      copy->IsOpen = source->IsOpen;
      copy->ModName = source->ModName;
      copy->ValStr = source->ValStr;
      copy->GuidCod = source->GuidCod;
      copy->GuidDes = source->GuidDes;
      copy->Name = source->Name;
      copy->Kind = source->Kind;
      copy->ContentCod().Assign(source->ContentCod());
      copy->ContentDes().Assign(source->ContentDes());
      copy->ContentEvents().Assign(source->ContentEvents());
      copy->LastMode = source->LastMode;
      // A source without a saved copy gets one from its current contents, so every copied document
      // has a baseline.
      if (source->HasLastSaved())
        copy->CopyLastSavedFrom(source);
      else
        copy->CaptureLastSaved();
      copy->ClearDirty();
      if (firstOpen < 0 && copy->IsOpen)
        firstOpen = i;
    }
    // SetActiveIndex would open a closed document, so it is skipped when none is open and the
    // index stays -1.
    if (firstOpen >= 0)
      FProject->SetActiveIndex(firstOpen);
  }
  FActive = true;
}

void TQuorvelIDE::IDE(const QString& AJSON)
{
  RaiseIfActive(FActive);
  ProjectFromJson(FProject.get(), AJSON);
  // Reached only when loading succeeded; an exception skips it, and the caller can try again.
  FActive = true;
}

void TQuorvelIDE::HaltIfNeeded()
{
  if (FScripter)
    FScripter->Halt();
}

void TQuorvelIDE::Terminate()
{
  HaltIfNeeded();
  FActive = false;
}

QString TQuorvelIDE::FilesToJson() const { return ProjectToJson(FProject.get()); }

bool TQuorvelIDE::Compile() { return FScripter->Compile(FProject.get()); }

bool TQuorvelIDE::Execute() { return FScripter->Execute(FProject.get(), false); }

bool TQuorvelIDE::ScripterEnabled() const { return FScripter->Enabled(); }
void TQuorvelIDE::SetScripterEnabled(bool AValue) { FScripter->SetEnabled(AValue); }
bool TQuorvelIDE::DarkMode() const { return FTheme->DarkMode(); }
void TQuorvelIDE::SetDarkMode(bool AValue) { FTheme->SetDarkMode(AValue); }
