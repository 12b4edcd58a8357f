/*
 * Holds a flat list of unit-and-line pairs and reports changes through one optional callback. The
 * mutators finish editing FItems before they call Changed, so a listener sees the final list and
 * gets one call per operation, however many entries were touched. Unit names are matched with
 * SameText, which ignores case.
 */
#include "ide/model/breakpoints.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"

TIDEBreakpoint TIDEBreakpointList::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return FItems[AIndex];
}

void TIDEBreakpointList::Changed()
{
    if (OnChange)
        OnChange(*this);
}

void TIDEBreakpointList::Clear()
{
    if (FItems.isEmpty())
        return;
    FItems.clear();
    Changed();
}

// Entries with a blank unit name or a line below 1 are skipped without an error. OnChange fires
// even if the result equals the old list.
void TIDEBreakpointList::ReplaceAll(const QList<TIDEBreakpoint>& AItems)
{
    FItems.clear();
    for (const TIDEBreakpoint& item : AItems)
        if (!Trim(item.UnitName).isEmpty() && item.Line > 0)
            FItems.append(item);
    Changed();
}

int TIDEBreakpointList::IndexOf(const QString& AUnitName, int ALine) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Line == ALine && SameText(FItems[i].UnitName, AUnitName))
            return i;
    return -1;
}

// True means a breakpoint was added. False means either that one was removed or that the input was
// refused; only the refusal skips OnChange.
bool TIDEBreakpointList::Toggle(const QString& AUnitName, int ALine)
{
    if (Trim(AUnitName).isEmpty() || ALine <= 0)
        return false;
    const int i = IndexOf(AUnitName, ALine);
    bool added;
    if (i >= 0) {
        FItems.removeAt(i);
        added = false;
    } else {
        FItems.append(TIDEBreakpoint{AUnitName, ALine});
        added = true;
    }
    Changed();
    return added;
}

void TIDEBreakpointList::RemoveAt(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        return;
    FItems.removeAt(AIndex);
    Changed();
}

void TIDEBreakpointList::RemoveUnit(const QString& AUnitName)
{
    bool any = false;
    // Walks from the end so that a removal shifts only entries already tested.
    for (int i = Count() - 1; i >= 0; --i)
        if (SameText(FItems[i].UnitName, AUnitName)) {
            FItems.removeAt(i);
            any = true;
        }
    if (any)
        Changed();
}

void TIDEBreakpointList::RenameUnit(const QString& AOldName, const QString& ANewName)
{
    if (SameText(AOldName, ANewName) || Trim(ANewName).isEmpty())
        return;
    bool any = false;
    for (TIDEBreakpoint& item : FItems)
        if (SameText(item.UnitName, AOldName)) {
            item.UnitName = ANewName;
            any = true;
        }
    if (any)
        Changed();
}
