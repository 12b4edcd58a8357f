// The completion popup's list: a painted child control of the memo that never takes the focus
// (the memo keeps the keyboard and routes Tab, Enter, Esc, Up and Down to it). Only the rows in
// view are painted.
#pragma once

#include "ide/editor/syntaxmemocolors.h"
#include "platform/ui/control.h"

#include <QFont>
#include <QStringList>

#include <functional>

class TSyntaxCompletionList : public TControl {
  QV_OBJECT(TSyntaxCompletionList)
  explicit TSyntaxCompletionList(TComponent* AOwner = nullptr);

  static constexpr float kWidth = 280, kHeight = 160;

  void SetRows(const QStringList& ARows);
  const QStringList& Rows() const { return rows_; }
  int ItemIndex() const { return index_; }
  void SetItemIndex(int AIndex);
  void SetLook(const QFont& AFont, const TSyntaxMemoColors& AColors);
  float RowHeight() const { return rowH_; }
  int TopRow() const { return top_; }

  std::function<void()> OnAccept;  // a double click on a row

  void Paint(QPainter& APainter) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, float AX, float AY) override;
  void DblClick() override;

 private:
  int VisibleRows() const;
  QStringList rows_;
  int index_ = -1;
  int top_ = 0;
  QFont font_;
  float rowH_ = 18;
  float ascent_ = 12;
  TSyntaxMemoColors colors_ = TSyntaxMemoColors::DefaultLight();
};
