/*
 * Builds and drives two modal cards on top of TIDEModalOverlay: an alert with a message, and a
 * viewer for a text that can be copied. The constructors create the controls once; each showing
 * then reapplies the strings, fills in the title and the text and calls ShowOnTop last. Reapplying
 * the strings picks up a language change and, in the viewer, takes back the caption left by an
 * earlier copy.
 */
#include "ide/workbench/kit/alertmodal.h"

#include "ide/model/applib.h"
#include "ide/workbench/kit/kitchrome.h"
#include "platform/kit/kitbutton.h"
#include "platform/os/clipboard.h"
#include "platform/ui/edits.h"

#include <QPlainTextEdit>
#include <QTextCursor>

TFrameAlertModal::TFrameAlertModal(TComponent* AOwner) : TIDEModalOverlay(AOwner, 420, 280) {
  LblTitle->SetText(QStringLiteral("Script exception"));
  LblMessage = new TLabel(this);
  LblMessage->SetParent(LytContent);
  LblMessage->SetAlign(TAlignLayout::Client);
  LblMessage->Margins()->SetBottom(16);
  LblMessage->SetStyledSettings(TStyledSettings{TStyledSetting::Family, TStyledSetting::Size});
  LblMessage->SetFontColor(0xFF6B7280);
  LblMessage->SetWordWrap(true);
  LblMessage->TextSettings()->SetVertAlign(TTextAlign::Leading);
  LblMessage->SetClipChildren(true);
  LblMessage->SetText(QStringLiteral("Exception text"));
  BtnOk = AddBarButton(120);
  BtnOk->SetText(QStringLiteral("OK"));
  BtnOk->OnClick = TNotifyEvent::Make(this, &HideHandler);
  ApplyStrings();
}

void TFrameAlertModal::ApplyStrings() {
  BtnOk->SetText(Tr(QStringLiteral("OK|Tamam")));
  KitStyleButton(BtnOk, true);
}

void TFrameAlertModal::ShowOk(const QString& ATitle, const QString& AMessage) {
  ApplyStrings();
  LblTitle->SetText(ATitle);
  LblMessage->SetText(AMessage);
  ShowOnTop();
}

bool TFrameAlertModal::HandleEnter() {
  // A hidden alert reports Enter as not handled, so the caller can tell that the key is still
  // free.
  if (!Visible()) return false;
  HideModal();
  return true;
}

TFrameSnippetModal::TFrameSnippetModal(TComponent* AOwner) : TIDEModalOverlay(AOwner, 560, 420) {
  LblTitle->SetText(QStringLiteral("How to open this form"));
  MemoSnippet = new TMemo(this);
  MemoSnippet->SetParent(LytContent);
  MemoSnippet->SetAlign(TAlignLayout::Client);
  MemoSnippet->Margins()->SetBottom(16);
  MemoSnippet->SetReadOnly(true);
  QFont f(QStringLiteral("Consolas"));
  // The hint lets Qt fall back to another fixed-width font where Consolas is not installed.
  f.setStyleHint(QFont::Monospace);
  f.setPointSizeF(12);
  MemoSnippet->TextEdit()->setFont(f);
  QPalette p = MemoSnippet->TextEdit()->palette();
  p.setColor(QPalette::Text, QColor::fromRgba(kOverlayTitleColor));
  MemoSnippet->TextEdit()->setPalette(p);
  BtnClose = AddBarButton(120);
  BtnClose->OnClick = TNotifyEvent::Make(this, &HideHandler);
  BtnCopy = AddBarButton(120);
  BtnCopy->Margins()->SetRight(10);
  // BtnClose is created before BtnCopy, so the tab order is set explicitly to reach Copy first.
  BtnCopy->SetTabOrder(0);
  BtnClose->SetTabOrder(1);
  BtnCopy->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameSnippetModal*>(d)->BtnCopyClick(); });
  ApplyStrings();
}

void TFrameSnippetModal::ApplyStrings() {
  BtnCopy->SetText(Tr(QStringLiteral("Copy|Kopyala")));
  KitStyleButton(BtnCopy, true);
  BtnClose->SetText(Tr(QStringLiteral("Close|Kapat")));
  KitStyleButton(BtnClose, false);
}

void TFrameSnippetModal::ShowSnippet(const QString& ATitle, const QString& AText) {
  ApplyStrings();
  LblTitle->SetText(ATitle);
  MemoSnippet->SetText(AText);
  // textCursor() returns a copy, so the moved cursor has to be set back. Placing it at the start
  // shows a long text from its first line.
  QTextCursor c = MemoSnippet->TextEdit()->textCursor();
  c.movePosition(QTextCursor::Start);
  MemoSnippet->TextEdit()->setTextCursor(c);
  ShowOnTop();
}

void TFrameSnippetModal::BtnCopyClick() {
  // Both guards leave the caption alone, so "Copied." appears only after the clipboard has taken
  // the text.
  if (!Clipboard::Available()) return;
  if (!Clipboard::SetText(MemoSnippet->Text())) return;
  BtnCopy->SetText(Tr(QStringLiteral("Copied.|Kopyalandı.")));
  KitStyleButton(BtnCopy, true);
}
