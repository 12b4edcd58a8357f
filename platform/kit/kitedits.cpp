#include "platform/kit/kitedits.h"

#include <QPlainTextEdit>

TKitEdit::TKitEdit(TComponent* AOwner) : TEdit(AOwner) { SetBounds(0, 0, 150, 28); }

QV_CLASS(TKitEdit, TEdit)
  .Factory(ComponentFactory<TKitEdit>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitEdit(AOwner); }).Params({"AOwner"})
  .Property("TextColor", &TKitEdit::TextColor, &TKitEdit::SetTextColor).As("TAlphaColor").Published().Default(qint64(0xFF000000))
QV_END_CLASS

TKitMemo::TKitMemo(TComponent* AOwner) : TMemo(AOwner) { ApplyLook(); }

void TKitMemo::SetTextColor(TAlphaColor v) {
  FTextColor = v;
  ApplyLook();
}

void TKitMemo::SetBackgroundColor(TAlphaColor v) {
  FBackgroundColor = v;
  ApplyLook();
}

void TKitMemo::SetFontSize(float v) {
  FFontSize = std::max(1.0f, v);
  ApplyLook();
}

void TKitMemo::ApplyLook() {
  QPlainTextEdit* e = TextEdit();
  if (!e) return;
  QPalette pal = e->palette();
  pal.setColor(QPalette::Text, ToQColor(FTextColor));
  pal.setColor(QPalette::Base, ToQColor(FBackgroundColor));
  e->setPalette(pal);
  QFont f = e->font();
  f.setPointSizeF(FFontSize);
  e->setFont(f);
}

QV_CLASS(TKitMemo, TMemo)
  .Factory(ComponentFactory<TKitMemo>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitMemo(AOwner); }).Params({"AOwner"})
  .Property("TextColor", &TKitMemo::TextColor, &TKitMemo::SetTextColor).As("TAlphaColor").Published().Default(qint64(0xFF383A42))
  .Property("BackgroundColor", &TKitMemo::BackgroundColor, &TKitMemo::SetBackgroundColor).As("TAlphaColor").Published().Default(qint64(0xFFFAFBFC))
  .Property("FontSize", &TKitMemo::FontSize, &TKitMemo::SetFontSize).Published().Default(13.0)
QV_END_CLASS
