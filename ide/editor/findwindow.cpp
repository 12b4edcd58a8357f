/*
 * Builds and runs the search window as a thin front end: it keeps the search state in its own
 * controls and passes requests out through OnAction and OnOptionsChanged. The owner fills it with
 * Prepare, reads the texts and toggles back when a callback arrives, and returns the counts
 * through SetMatchStatus. The expanded_ flag drives visibility, height, positions and one hint, so
 * a change of it has to be followed by ApplyExpanded. A theme is kept by pointer for later
 * repaints of the toggles.
 */
#include "ide/editor/findwindow.h"

#include "ide/editor/editorservices.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/svgicon.h"
#include "platform/ui/graphics/brush.h"

#include <QLineEdit>
#include <QPalette>
#include <QWidget>

using namespace VirtualKeys;

TFrmIDEFind::TFrmIDEFind(TComponent* AOwner) : TForm(AOwner) {
  const auto button = [this](const char16_t* text) {
    auto* b = new TFindButton(this, QString::fromUtf16(text));
    b->SetParent(this);
    return b;
  };
  edtFind_ = new TFindEdit(this);
  edtFind_->SetParent(this);
  edtReplace_ = new TFindEdit(this);
  edtReplace_->SetParent(this);
  btnPrev_ = button(u"<");
  btnNext_ = button(u">");
  btnExpand_ = button(u"+");
  btnReplace_ = button(u"Replace");
  btnReplaceAll_ = button(u"All");
  btnSel_ = button(u"S");
  btnWord_ = button(u"\\b");
  btnCase_ = button(u"Aa");
  btnRegex_ = button(u".*");
  btnClose_ = button(u"Close");
  lblMatch_ = new TFindLabel(this);
  lblMatch_->SetParent(this);
  lblMatch_->Text = QStringLiteral("0 of 0");
  for (TFindButton* t : {btnSel_, btnWord_, btnCase_, btnRegex_}) {
    t->IsToggle = true;
    t->OnPress = [this, t] { Toggle(t); };
  }
  btnNext_->OnPress = [this] { Raise(TIDEFindAction::faFindNext); };
  btnPrev_->OnPress = [this] { Raise(TIDEFindAction::faFindPrev); };
  btnReplace_->OnPress = [this] { Raise(TIDEFindAction::faReplace); };
  btnReplaceAll_->OnPress = [this] { Raise(TIDEFindAction::faReplaceAll); };
  btnClose_->OnPress = [this] { Hide(); };
  btnExpand_->OnPress = [this] {
    // The replace edit must be visible before it can take focus, so ApplyExpanded runs first.
    expanded_ = !expanded_;
    ApplyExpanded();
    if (expanded_) edtReplace_->FocusEdit();
  };
  // Only the find text is tracked, since the replacement does not affect the matches; the owner
  // reads it when an action is raised.
  edtFind_->OnChangeTracking = [this] {
    if (OnOptionsChanged) OnOptionsChanged();
  };
  edtFind_->OnKey = [this](quint16& key) {
    if (key == vkReturn) Raise(TIDEFindAction::faFindNext);
    else if (key == vkEscape) Hide();
    else return;
    // A zeroed key tells the edit's key filter that Enter or Escape has been used up.
    key = 0;
  };
  edtReplace_->OnKey = [this](quint16& key) {
    if (key == vkReturn) Raise(TIDEFindAction::faReplace);
    else if (key == vkEscape) Hide();
    else return;
    key = 0;
  };
  SetClientWidth(kClientWidth);
  // ApplyExpanded touches the edits, buttons and label, so it comes after they all exist.
  ApplyExpanded();
}

void TFrmIDEFind::PaintToggle(TFindButton* AButton) {
  // The theme may be destroyed while the window lives on, hence the IsAlive test before the
  // pointer is used.
  if (!themed_ || !TIDETheme::IsAlive(theme_)) return;
  const bool on = AButton->On();
  PaintButton(theme_, AButton, on);
  const TAlphaColor font = on ? TIDETheme::kWhite : theme_->Text();
  AButton->SetFontColorNormal(font);
  AButton->SetFontColorHover(font);
  AButton->SetFontColorPressed(font);
  AButton->Repaint();
}

void TFrmIDEFind::Toggle(TFindButton* AButton) {
  // The new state is in Tag before the callback, so the owner reads the current options; the extra
  // Repaint covers an unthemed window, where PaintToggle returns early.
  AButton->SetTag(AButton->Tag() == 1 ? 0 : 1);
  PaintToggle(AButton);
  AButton->Repaint();
  if (OnOptionsChanged) OnOptionsChanged();
}

void TFrmIDEFind::ApplyTheme(const TIDETheme* ATheme) {
  if (!ATheme) return;
  themed_ = true;
  Fill()->SetKind(TBrushKind::Solid);
  Fill()->SetColor(ATheme->Background());
  lblMatch_->Color = ATheme->Text();
  lblMatch_->Repaint();
  // iconColor_ and theme_ are set before the painting below: PaintToggle reads theme_, and
  // ApplyExpanded draws its icon in iconColor_.
  iconColor_ = ATheme->Text();
  // The painters take the theme as non-const to keep it for their hover handlers; they do not
  // change it.
  theme_ = const_cast<TIDETheme*>(ATheme);
  for (TFindButton* b : {btnPrev_, btnNext_, btnExpand_, btnReplace_, btnReplaceAll_, btnClose_}) PaintButton(theme_, b, false);
  for (TFindButton* t : {btnSel_, btnWord_, btnCase_, btnRegex_}) PaintToggle(t);
  for (TFindEdit* e : {edtFind_, edtReplace_}) {
    QPalette pal = e->Edit()->palette();
    pal.setColor(QPalette::Base, QColor::fromRgba(ATheme->Panel()));
    pal.setColor(QPalette::Text, QColor::fromRgba(ATheme->Text()));
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(ATheme->TextMuted()));
    e->Edit()->setPalette(pal);
  }
  ApplyExpanded();
  Repaint();
}

void TFrmIDEFind::ApplyStrings() {
  SetCaption(EditorTr(QStringLiteral("Find and Replace|Bul ve Değiştir")));
  edtReplace_->SetPromptText(EditorTr(QStringLiteral("Replace with|Yerine yaz")));
  btnReplace_->SetText(EditorTr(QStringLiteral("Replace|Değiştir")));
  btnReplaceAll_->SetText(EditorTr(QStringLiteral("All|Tümü")));
  btnClose_->SetText(EditorTr(QStringLiteral("Close|Kapat")));
  btnRegex_->SetHint(EditorTr(QStringLiteral("Regular expressions|Düzenli ifadeler")));
  btnCase_->SetHint(EditorTr(QStringLiteral("Match case|Büyük/küçük harf")));
  btnWord_->SetHint(EditorTr(QStringLiteral("Whole words only|Yalnızca tam sözcük")));
  btnSel_->SetHint(EditorTr(QStringLiteral("Search in selection|Seçimde ara")));
  btnPrev_->SetHint(EditorTr(QStringLiteral("Previous match|Önceki eşleşme")));
  btnNext_->SetHint(EditorTr(QStringLiteral("Next match|Sonraki eşleşme")));
  btnExpand_->SetHint(expanded_ ? EditorTr(QStringLiteral("Hide replace|Değiştirmeyi gizle"))
                                : EditorTr(QStringLiteral("Show replace|Değiştirmeyi göster")));
  // The hints are copied to the Qt tooltips last, so this loop must follow every SetHint above.
  for (TFindButton* b : {btnPrev_, btnNext_, btnExpand_, btnReplace_, btnReplaceAll_, btnSel_, btnWord_, btnCase_,
                         btnRegex_, btnClose_}) {
    b->Peer()->setToolTip(b->Hint());
    b->Repaint();
  }
}

void TFrmIDEFind::ApplyExpanded() {
  // With a theme the workbench's "minus" or "plus" icon in the text colour, the text cleared;
  // without one the same signs as text.
  if (themed_) {
    btnExpand_->SetText(QString());
    SetControlIcon(btnExpand_, expanded_ ? QStringLiteral("minus") : QStringLiteral("plus"), 16, iconColor_,
                   TAlignLayout::Center);
  } else {
    btnExpand_->SetText(expanded_ ? QStringLiteral("\u2212") : QStringLiteral("+"));
  }
  btnExpand_->Repaint();
  edtReplace_->SetVisible(expanded_);
  btnReplace_->SetVisible(expanded_);
  btnReplaceAll_->SetVisible(expanded_);
  SetClientHeight(expanded_ ? kExpandedHeight : kCollapsedHeight);
  Layout();
  // The expand button's hint depends on expanded_, so the strings are set again at each change.
  ApplyStrings();
}

void TFrmIDEFind::Layout() {
  const float w = kClientWidth, h = expanded_ ? kExpandedHeight : kCollapsedHeight;
  // Find row: the edit takes what the three 28 x 28 buttons (left margin 4) leave.
  float x = w - 8;
  // From the right edge, 472 less 28 puts expand at 444, then next at 412 and previous at 380; x
  // ends at 376, so the find edit runs from 8 to 376.
  for (TFindButton* b : {btnExpand_, btnNext_, btnPrev_}) {
    x -= 28;
    b->SetBounds(x, 8, 28, 28);
    x -= 4;
  }
  edtFind_->SetBounds(8, 8, x - 8, 28);
  // Replace row.
  x = w - 8 - 60;
  // The All button takes 412 to 472 and Replace 344 to 408, which leaves the edit 8 to 340. These
  // bounds are set while collapsed too, though the controls are hidden then.
  btnReplaceAll_->SetBounds(x, 40, 60, 28);
  x -= 4 + 64;
  btnReplace_->SetBounds(x, 40, 64, 28);
  edtReplace_->SetBounds(8, 40, x - 4 - 8, 28);
  // Footer (36 high): the status on the left, toggles and Close on the right.
  const float fy = h - 36;
  // The footer starts at 82 when expanded (118 - 36) and at 50 when collapsed (86 - 36).
  lblMatch_->SetBounds(8, fy + 8, 120, 20);
  x = w - 8 - 72;
  btnClose_->SetBounds(x, fy + 4, 72, 24);
  x -= 4;
  for (TFindButton* b : {btnRegex_, btnCase_, btnWord_, btnSel_}) {
    x -= 28;
    b->SetBounds(x, fy + 4, 28, 24);
    x -= 2;
  }
}

void TFrmIDEFind::Prepare(bool AReplaceExpanded, const QString& AFind, const QString& AReplace, bool ACaseSensitive,
                          bool ARegex, bool AWholeWords, bool AInSelection) {
  expanded_ = AReplaceExpanded;
  // Setting texts and tags directly raises no OnOptionsChanged, so the owner can fill the window
  // without being called back halfway.
  edtFind_->SetText(AFind);
  edtReplace_->SetText(AReplace);
  btnCase_->SetTag(ACaseSensitive ? 1 : 0);
  btnRegex_->SetTag(ARegex ? 1 : 0);
  btnWord_->SetTag(AWholeWords ? 1 : 0);
  btnSel_->SetTag(AInSelection ? 1 : 0);
  ApplyExpanded();
  SetMatchStatus(0, 0);
}

void TFrmIDEFind::SetMatchStatus(int ACurrent, int ATotal) {
  lblMatch_->SetTextAndRepaint(EditorTr(EditorFindStatusText({ACurrent, ATotal})));
}

void TFrmIDEFind::KeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  // The edits catch Escape in their own filter; this covers focus elsewhere in the window, unless
  // the base class has already consumed the key.
  TForm::KeyDown(AKey, AKeyChar, AShift);
  if (AKey == vkEscape) {
    Hide();
    AKey = 0;
    AKeyChar = QChar();
  }
}
