#pragma once
// Unit-and-line breakpoints of the open project, in insertion order. Lines are editor lines;
// they stay on their numbers when lines are inserted or deleted.

#include <QList>
#include <QString>
#include <functional>

struct TIDEBreakpoint {
    QString UnitName;
    int Line = 0;
};

class TIDEBreakpointList {
public:
    using TNotifyEvent = std::function<void(TIDEBreakpointList& ASender)>;

    int Count() const { return int(FItems.size()); }
    // EArgumentOutOfRangeException outside 0..Count-1.
    TIDEBreakpoint GetItem(int AIndex) const;
    void Clear();
    void ReplaceAll(const QList<TIDEBreakpoint>& AItems);
    int IndexOf(const QString& AUnitName, int ALine) const;
    bool Contains(const QString& AUnitName, int ALine) const { return IndexOf(AUnitName, ALine) >= 0; }
    bool Toggle(const QString& AUnitName, int ALine);
    void RemoveAt(int AIndex);
    void RemoveUnit(const QString& AUnitName);
    void RenameUnit(const QString& AOldName, const QString& ANewName);

    TNotifyEvent OnChange;

private:
    void Changed();
    QList<TIDEBreakpoint> FItems;
};
