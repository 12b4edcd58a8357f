/*
 * Turns a static table of shortcuts into translated rows, filters them by a search text and writes
 * them to a grid. FillShortcutGridFiltered builds the full list on each call, keeps the matching
 * rows with their section titles and hands the result to FillShortcutGrid. That also reports which
 * grid rows are titles, and ShortcutCellColors needs this list to colour them.
 */
#include "ide/workbench/kit/shortcuts.h"

#include "ide/model/applib.h"
#include "platform/kit/kitgrid.h"

QString FoldAsciiLetters(const QString& AText) {
  QString s = AText;
  for (QChar& c : s)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return s;
}

bool TQuorvelShortcutRow::Matches(const QString& AFilter) const {
  // AFilter must be folded by the caller, since a capital A to Z in it could not occur in the
  // folded texts. An empty filter matches every row.
  return FoldAsciiLetters(Keys).contains(AFilter) || FoldAsciiLetters(Action).contains(AFilter);
}

void AddShortcutSection(QList<TQuorvelShortcutRow>& AList, const QString& ATitle) {
  AList.append(TQuorvelShortcutRow{ATitle, QString(), true});
}

void AddShortcutRow(QList<TQuorvelShortcutRow>& AList, const QString& AKeys, const QString& AAction) {
  AList.append(TQuorvelShortcutRow{AKeys, AAction, false});
}

QList<TQuorvelShortcutRow> BuildShortcutRows() {
  // One line per row: a section title alone, or keys and action.
  struct TLine {
    const char* Keys;
    const char* Action;
  };
  static const TLine kLines[] = {
#include "ide/workbench/kit/shortcuts_table.inc"
  };
  QList<TQuorvelShortcutRow> rows;
  for (const TLine& l : kLines) {
    // A null Action marks a section title. Tr runs on each call, so the rows follow the language
    // in force at that moment.
    if (!l.Action) AddShortcutSection(rows, Tr(QString::fromUtf8(l.Keys)));
    else AddShortcutRow(rows, Tr(QString::fromUtf8(l.Keys)), Tr(QString::fromUtf8(l.Action)));
  }
  return rows;
}

void FillShortcutGrid(TKitGrid* AGrid, const QList<TQuorvelShortcutRow>& ARows, QList<int>& ASectionRows) {
  // Cleared before the null check, so a missing grid leaves no stale section rows behind.
  ASectionRows.clear();
  if (!AGrid) return;
  AGrid->SetRowCount(1);
  AGrid->SetCells(0, 0, Tr(QStringLiteral("Shortcut|Kısayol")));
  AGrid->SetCells(1, 0, Tr(QStringLiteral("Action|Eylem")));
  for (int i = 0; i < ARows.size(); ++i) {
    const int row = i + 1;
    if (AGrid->RowCount() <= row) AGrid->SetRowCount(row + 1);
    AGrid->SetCells(0, row, ARows[i].Keys);
    AGrid->SetCells(1, row, ARows[i].Action);
    if (ARows[i].IsSection) ASectionRows.append(row);
  }
  // The header counts as a row: 5 list rows give 6, and an empty list leaves the header alone.
  AGrid->SetRowCount(int(ARows.size()) + 1);
}

void FillShortcutGridFiltered(TKitGrid* AGrid, const QString& ASearch, QList<int>& ASectionRows) {
  const QList<TQuorvelShortcutRow> all = BuildShortcutRows();
  const QString filter = FoldAsciiLetters(ASearch).trimmed();
  if (filter.isEmpty()) {
    FillShortcutGrid(AGrid, all, ASectionRows);
    return;
  }
  QList<TQuorvelShortcutRow> taken;
  // -1 means that no section title has been met yet; rows before the first title are taken without
  // one.
  int section = -1;
  bool sectionTaken = false;
  for (int i = 0; i < all.size(); ++i) {
    if (all[i].IsSection) {
      section = i;
      sectionTaken = false;
      continue;
    }
    if (!all[i].Matches(filter)) continue;
    // The title is added at its section's first match. With matches in the second of three
    // sections, the result holds that title and its rows, and the other two titles are left out. A
    // match in the title text alone does not count.
    if (section >= 0 && !sectionTaken) {
      taken.append(all[section]);
      sectionTaken = true;
    }
    taken.append(all[i]);
  }
  FillShortcutGrid(AGrid, taken, ASectionRows);
}

TShortcutCellColors ShortcutCellColors(int ARow, const QList<int>& ASectionRows) {
  if (ARow == 0) return {0xFFEFF6FC, 0xFF194376};
  if (ASectionRows.contains(ARow)) return {0xFFF4F6F8, 0xFF1A4E8F};
  return {0xFFFFFFFF, 0xFF141A24};
}
