// TFrmIDEFind: the editor's small modeless "Find and Replace" window. It holds the find and
// replace texts and four option toggles (Tag 1 = on), shows the match status and reports actions
// to its owner, which does all searching; the window never touches the editor text.
#pragma once

#include "ide/editor/editorfindsession.h"
#include "ide/editor/findcontrols.h"
#include "platform/ui/form.h"

#include <functional>

class TIDETheme;

enum class TIDEFindAction { faFindNext, faFindPrev, faReplace, faReplaceAll };

class TFrmIDEFind : public TForm {
 public:
  explicit TFrmIDEFind(TComponent* AOwner = nullptr);

  static constexpr float kClientWidth = 480, kExpandedHeight = 118, kCollapsedHeight = 86;

  void Prepare(bool AReplaceExpanded, const QString& AFind, const QString& AReplace, bool ACaseSensitive,
               bool ARegex, bool AWholeWords, bool AInSelection);
  void SetMatchStatus(int ACurrent, int ATotal);
  QString FindText() const { return edtFind_->Text(); }
  QString ReplaceText() const { return edtReplace_->Text(); }
  bool CaseSensitive() const { return btnCase_->Tag() == 1; }
  bool Regex() const { return btnRegex_->Tag() == 1; }
  bool WholeWords() const { return btnWord_->Tag() == 1; }
  bool InSelection() const { return btnSel_->Tag() == 1; }
  bool ReplaceExpanded() const { return expanded_; }
  QString MatchText() const { return lblMatch_->Text; }
  QString ExpandHint() const { return btnExpand_->Hint(); }
  void ApplyStrings();
  // The workbench theme's colours on the background, label, edits and buttons (toggles that are
  // on in the accent with white text); nil is ignored. The colours are copied.
  void ApplyTheme(const TIDETheme* ATheme);
  bool Themed() const { return themed_; }
  void FocusFind() { edtFind_->FocusEdit(); }

  std::function<void(TIDEFindAction)> OnAction;
  std::function<void()> OnOptionsChanged;

  // The controls, for the owner's tests and key plumbing.
  TFindEdit* EdtFind() const { return edtFind_; }
  TFindEdit* EdtReplace() const { return edtReplace_; }
  TFindButton* BtnNext() const { return btnNext_; }
  TFindButton* BtnPrev() const { return btnPrev_; }
  TFindButton* BtnExpand() const { return btnExpand_; }
  TFindButton* BtnReplace() const { return btnReplace_; }
  TFindButton* BtnReplaceAll() const { return btnReplaceAll_; }
  TFindButton* BtnCase() const { return btnCase_; }
  TFindButton* BtnRegex() const { return btnRegex_; }
  TFindButton* BtnWord() const { return btnWord_; }
  TFindButton* BtnSel() const { return btnSel_; }
  TFindButton* BtnClose() const { return btnClose_; }

  void KeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift) override;

 private:
  void ApplyExpanded();
  void Layout();
  void Toggle(TFindButton* AButton);
  // With a live theme: a toggle that is on as a primary button with white text, else a normal one.
  void PaintToggle(TFindButton* AButton);
  void Raise(TIDEFindAction AAction) {
    if (OnAction) OnAction(AAction);
  }

  TFindEdit *edtFind_, *edtReplace_;
  TFindButton *btnPrev_, *btnNext_, *btnExpand_, *btnReplace_, *btnReplaceAll_;
  TFindButton *btnSel_, *btnWord_, *btnCase_, *btnRegex_, *btnClose_;
  TFindLabel* lblMatch_;
  bool expanded_ = false;
  bool themed_ = false;
  TIDETheme* theme_ = nullptr;
  TAlphaColorValue iconColor_ = 0xFF1F2937;
};
