/*
 * Carries out the project commands on the model and then hands the outside work to callbacks.
 * Input is trimmed and checked before the first change to the project, so an exception from a
 * check leaves nothing half done. New units get their text from the templates here, and a rename
 * carries the new name into the breakpoints, the form text and the document. OnSave, OnRun and
 * OnDelete may be unset, in which case that step is skipped.
 */
#include "ide/model/commands.h"

#include "ide/model/directives.h"
#include "ide/model/events.h"
#include "platform/rtl/strutils.h"

namespace {

QString JoinLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

[[noreturn]] void RaiseExists(const QString& AName)
{
    throw EQuorvelException(QStringLiteral("Unit already exists: %1").arg(AName));
}

} // namespace

// Expects the caller to have trimmed the name, since a space fails IsValidIdent. MAIN is refused
// in any letter case.
void CheckUnitName(const QString& ATrimmedName)
{
    if (ATrimmedName.isEmpty() || !IsValidIdent(ATrimmedName))
        throw EQuorvelException(QStringLiteral("Invalid unit name"));
    if (SameText(ATrimmedName, QStringLiteral("MAIN")))
        throw EQuorvelException(QStringLiteral("Cannot use the name MAIN"));
}

// AName goes unescaped into a quoted literal, so Shape gives Title := 'Shape'; and a quote in the
// name would end the literal early. NewUnit runs CheckUnitName first, which rules that out.
QString UnitCodeTemplate(const QString& AName, TIDEUnitKind AKind)
{
    switch (AKind) {
    case ukForm:
        return JoinLines({QStringLiteral("procedure Init;"), QStringLiteral("begin"), QStringLiteral("end;"), QString(),
                          QStringLiteral("begin"), QStringLiteral("end.")});
    case ukClass:
        return JoinLines({QStringLiteral("var"), QStringLiteral("  Title: string;"), QString(),
                          QStringLiteral("procedure Render;"), QStringLiteral("begin"), QStringLiteral("  ShowMessage(Title);"),
                          QStringLiteral("end;"), QString(), QStringLiteral("begin"),
                          QStringLiteral("  Title := '") + AName + QStringLiteral("';"), QStringLiteral("end;")});
    default:
        return JoinLines({QStringLiteral("begin"), QStringLiteral("end;")});
    }
}

QString FormDesignTemplate(const QString& AName)
{
    return JoinLines({QStringLiteral("object ") + AName + QStringLiteral(": ") + FormClassName(AName),
                      QStringLiteral("  Caption = '") + AName + QStringLiteral("'"), QStringLiteral("  ClientHeight = 240"),
                      QStringLiteral("  ClientWidth = 360"), QStringLiteral("end")});
}

// The project is kept as a plain pointer that is not deleted here, so it must outlive this host.
// The other methods use it without a null check.
TIDECommandHost::TIDECommandHost(TIDEProject* AProject) : FProject(AProject)
{
    if (!AProject)
        throw EQuorvelException(QStringLiteral("Project is not assigned"));
}

void TIDECommandHost::SaveActive(const QString& ACodeText)
{
    TIDEDocument* doc = FProject->ActiveDocument();
    if (!doc)
        return;
    // The text enters the model before OnSave runs, so the callback reads the current code from
    // the document.
    doc->ContentCod().SetText(ACodeText);
    SaveDocument(FProject->ActiveIndex());
}

void TIDECommandHost::SaveDocument(int AIndex)
{
    if (AIndex >= 0 && AIndex < FProject->Count() && OnSave)
        OnSave(AIndex);
}

void TIDECommandHost::Run()
{
    if (OnRun)
        OnRun();
}

// A blank name returns false with AIndex at -1, while an invalid or taken name raises. Both GUIDs
// are settled before AddDocument, because a failure after it would leave an unfinished unit in the
// project.
bool TIDECommandHost::NewUnit(const QString& AName, TIDEUnitKind AKind, int& AIndex, const QString& ACodeGuid,
                              const QString& ADesignGuid)
{
    AIndex = -1;
    const QString name = Trim(AName);
    if (name.isEmpty())
        return false;
    CheckUnitName(name);
    if (FProject->IndexOfName(name) >= 0)
        RaiseExists(name);
    QString codeGuid = Trim(ACodeGuid);
    if (codeGuid.isEmpty()) {
        if (!DoGetGuid)
            throw EQuorvelException(QStringLiteral("DoGetGuid is not assigned"));
        codeGuid = DoGetGuid(name, QStringLiteral("Code"));
    }
    if (Trim(codeGuid).isEmpty())
        throw EQuorvelException(QStringLiteral("Unit GUID is empty"));
    QString designGuid;
    if (AKind == ukForm) {
        designGuid = Trim(ADesignGuid);
        // The design GUID is optional: without a DoGetGuid callback it stays empty and the form is
        // still created, whereas a missing code GUID raises.
        if (designGuid.isEmpty() && DoGetGuid)
            designGuid = DoGetGuid(name + QStringLiteral(".dfm"), QStringLiteral("Design"));
    }

    TIDEDocument* doc = FProject->AddDocument();
    doc->Name = name;
    doc->Kind = AKind;
    doc->ModName = kUnitModule;
    doc->ValStr = UnitKindTypeName(AKind);
    doc->GuidCod = codeGuid;
    doc->IsOpen = true;
    doc->ContentCod().SetText(UnitCodeTemplate(name, AKind));
    if (AKind == ukForm) {
        doc->GuidDes = designGuid;
        doc->LastMode = vmDesign;
        doc->ContentDes().SetText(FormDesignTemplate(name));
    }
    AIndex = FProject->Count() - 1;
    FProject->SetActiveIndex(AIndex);
    // Must follow the template texts: it makes them the saved copy that DiscardUnsavedChanges goes
    // back to.
    doc->CaptureLastSaved();
    return true;
}

bool TIDECommandHost::CanMutateIndex(int AIndex) const
{
    return AIndex >= 0 && AIndex < FProject->Count() && SameText(FProject->GetDocument(AIndex)->ModName, kUnitModule);
}

bool TIDECommandHost::RenameUnit(int AIndex, const QString& ANewName)
{
    if (!CanMutateIndex(AIndex))
        return false;
    const QString newName = Trim(ANewName);
    CheckUnitName(newName);
    TIDEDocument* doc = FProject->GetDocument(AIndex);
    const QString oldName = doc->Name;
    // A change of letter case alone counts as the same name, so Form1 to FORM1 returns false and
    // changes nothing.
    if (SameText(oldName, newName))
        return false;
    const int other = FProject->IndexOfName(newName);
    if (other >= 0 && other != AIndex)
        RaiseExists(newName);

    // Comes after the last check that can refuse the name, and needs oldName, since breakpoints
    // refer to their unit by name only.
    FProject->Breakpoints().RenameUnit(oldName, newName);
    if (doc->Kind == ukForm) {
        // The first object line named after the unit, however it is spaced.
        TStringList& des = doc->ContentDes();
        QString name;
        for (int i = 0; i < des.Count(); ++i) {
            const QString line = des[i];
            if (!ParseObjectLine(line, name) || !SameText(name, oldName))
                continue;
            qsizetype indent = 0;
            while (indent < line.size() && line[indent].isSpace())
                ++indent;
            qsizetype kwEnd = indent;
            while (kwEnd < line.size() && line[kwEnd].isLetter())
                ++kwEnd;
            const qsizetype colon = line.indexOf(u':');
            qsizetype rest = colon + 1;
            while (rest < line.size() && line[rest].isSpace())
                ++rest;
            while (rest < line.size() && !line[rest].isSpace())
                ++rest;  // the old class name
            // Keeps the indent, the keyword and whatever follows the class name. For "  object
            // Form1: TForm1" renamed to Orders, kwEnd is 8, the colon is at 14 and rest stops at
            // 22, which gives "  object Orders: TOrders".
            des.SetStrings(i, line.left(kwEnd) + u' ' + newName + QStringLiteral(": ") + FormClassName(newName) +
                                  line.mid(rest));
            break;
        }
    }
    doc->Name = newName;
    // Form and class units do not keep a directive in the model. CodeForUpload builds it from
    // Name, so a leftover line with the old name is removed here.
    StripUnitDirectives(doc, doc->ContentCod());
    return true;
}

bool TIDECommandHost::CanDeleteActive() const { return CanMutateIndex(FProject->ActiveIndex()); }

bool TIDECommandHost::DeleteActive()
{
    if (!CanDeleteActive())
        return false;
    const int index = FProject->ActiveIndex();
    FProject->RemoveDocument(index);
    // The document has already been removed, so the index tells the callback where the unit stood
    // and must not be used to look it up.
    if (OnDelete)
        OnDelete(index);
    return true;
}
