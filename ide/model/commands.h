#pragma once
// Project-level commands of the IDE on a TIDEProject: save, run, new unit from a template,
// rename and delete. The model changes here; the cloud work is done by whoever installs the
// callbacks. Refusals of user input raise EQuorvelException and leave the project unchanged.

#include "ide/model/project.h"

class TIDECommandHost {
public:
    // EQuorvelException "Project is not assigned" for null.
    explicit TIDECommandHost(TIDEProject* AProject);

    TIDEDocNotify OnSave;
    TIDENotify OnRun;
    TIDEDocNotify OnDelete;
    TIDEGetGuid DoGetGuid;

    void SaveActive(const QString& ACodeText);
    void SaveDocument(int AIndex);
    void Run();
    bool NewUnit(const QString& AName, TIDEUnitKind AKind, int& AIndex, const QString& ACodeGuid = QString(),
                 const QString& ADesignGuid = QString());
    bool CanMutateIndex(int AIndex) const;
    bool RenameUnit(int AIndex, const QString& ANewName);
    bool CanDeleteActive() const;
    bool DeleteActive();

private:
    TIDEProject* FProject;
};

// The text of a new unit of that kind (lines joined by CR LF, no final break).
QString UnitCodeTemplate(const QString& AName, TIDEUnitKind AKind);
QString FormDesignTemplate(const QString& AName);
// Raises "Invalid unit name" or "Cannot use the name MAIN" for a trimmed name no unit may have.
void CheckUnitName(const QString& ATrimmedName);
