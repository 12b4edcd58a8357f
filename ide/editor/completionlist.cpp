/*
 * Holds the rows, the selected index and the first row in view, and paints from that state.
 * SetRows resets it, and SetItemIndex moves the selection and scrolls just far enough to show it.
 * A left click takes the same path after its y is turned into a row. SetLook derives the row
 * height from the font; painting, scrolling and hit testing all use that height, so they agree on
 * where a row lies.
 */
#include "ide/editor/completionlist.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

TSyntaxCompletionList::TSyntaxCompletionList(TComponent* AOwner) : TControl(AOwner) {
  Peer()->setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, kWidth, kHeight);
}

void TSyntaxCompletionList::SetRows(const QStringList& ARows) {
  rows_ = ARows;
  top_ = 0;
  index_ = rows_.isEmpty() ? -1 : 0;
  Repaint();
}

// At least 1, so SetItemIndex can still scroll to a row when the control is lower than one row.
int TSyntaxCompletionList::VisibleRows() const { return std::max(1, int(std::floor(Height() / rowH_))); }

void TSyntaxCompletionList::SetItemIndex(int AIndex) {
  if (rows_.isEmpty()) return;
  index_ = std::clamp(AIndex, 0, int(rows_.size()) - 1);
  if (index_ < top_) top_ = index_;
  // With 8 rows in view and top 0, index 8 gives top 1, which makes it the last whole row.
  if (index_ >= top_ + VisibleRows()) top_ = index_ - VisibleRows() + 1;
  Repaint();
}

void TSyntaxCompletionList::SetLook(const QFont& AFont, const TSyntaxMemoColors& AColors) {
  font_ = AFont;
  colors_ = AColors;
  const QFontMetricsF fm(font_);
  rowH_ = float(fm.height()) + 4;
  ascent_ = float(fm.ascent());
  Repaint();
}

void TSyntaxCompletionList::Paint(QPainter& p) {
  const QRectF all(0, 0, Width(), Height());
  p.fillRect(all, QColor::fromRgba(colors_.GutterBg));
  p.setPen(QColor::fromRgba(colors_.GutterText));
  p.drawRect(all.adjusted(0, 0, -1, -1));
  p.setFont(font_);
  // One row more than fits whole, so the row cut off by the bottom edge is painted too.
  const int last = std::min(int(rows_.size()), top_ + VisibleRows() + 1);
  for (int i = top_; i < last; ++i) {
    const float y = float(i - top_) * rowH_;
    if (i == index_) p.fillRect(QRectF(1, y + 1, Width() - 2, rowH_), QColor::fromRgba(colors_.Selection));
    p.setPen(QColor::fromRgba(colors_.Text));
    p.drawText(QPointF(6, y + 2 + ascent_), rows_[i]);
  }
}

void TSyntaxCompletionList::MouseDown(TMouseButton AButton, TShiftState AShift, float AX, float AY) {
  TControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton == mbLeft) SetItemIndex(top_ + int(AY / rowH_));
}

void TSyntaxCompletionList::DblClick() {
  TControl::DblClick();
  if (OnAccept) OnAccept();
}

QV_CLASS(TSyntaxCompletionList, TControl)
  .Factory(ComponentFactory<TSyntaxCompletionList>())
QV_END_CLASS
