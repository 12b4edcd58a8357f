#pragma once
// The keyboard shortcut reference: its rows (six sections, 42 shortcuts), the filter and the
// filling of the reference grid.

#include <QList>
#include <QString>

class TKitGrid;

struct TQuorvelShortcutRow {
  QString Keys;
  QString Action;
  bool IsSection = false;
  // True when AFilter (already folded with FoldShortcutFilter) occurs in Keys or Action,
  // folded the same way.
  bool Matches(const QString& AFilter) const;
};

// Only the letters A to Z are lower-cased; every other character stays as it is.
QString FoldAsciiLetters(const QString& AText);
void AddShortcutSection(QList<TQuorvelShortcutRow>& AList, const QString& ATitle);
void AddShortcutRow(QList<TQuorvelShortcutRow>& AList, const QString& AKeys, const QString& AAction);
// The whole reference in the current interface language.
QList<TQuorvelShortcutRow> BuildShortcutRows();

// The grid: row 0 is the header ("Shortcut", "Action"), row i holds row i - 1 of the list;
// ASectionRows receives the grid rows that are section titles. Left-over rows are removed.
void FillShortcutGrid(TKitGrid* AGrid, const QList<TQuorvelShortcutRow>& ARows, QList<int>& ASectionRows);
// The rows matching the search text (A-Z folded, trimmed; empty shows all), each taken
// after its section's title.
void FillShortcutGridFiltered(TKitGrid* AGrid, const QString& ASearch, QList<int>& ASectionRows);

// The fill and font colours of a reference grid row.
struct TShortcutCellColors {
  quint32 Fill, Font;
};
TShortcutCellColors ShortcutCellColors(int ARow, const QList<int>& ASectionRows);
