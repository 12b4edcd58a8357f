/*
 * Adds colours, a font size and a switchable focus frame to the native one-line and multi-line
 * editors by working on the Qt widgets beneath them. The one-line edit swaps in a proxy style
 * while its focus effect is off, and the pointer to that style also serves as the setting's value.
 * The memo keeps its look in fields, and each setter changes one field and then applies the whole
 * look again.
 */
#include "platform/kit/kitedits.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleOption>

namespace {
// The program's style without the focus frame of line edits: their frame and panel draw as
// when unfocused, and no focus rectangle is drawn.
class TNoFocusFrameStyle : public QProxyStyle {
public:
  // The base style is created anew from its name. Handing over the application's own style object
  // would make this proxy its owner, and deleting the proxy would then delete the program's style.
  TNoFocusFrameStyle() : QProxyStyle(QApplication::style()->name()) {}
  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
    if (pe == PE_FrameFocusRect) return;
    if ((pe == PE_FrameLineEdit || pe == PE_PanelLineEdit) && opt) {
      if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(opt)) {
        // The option is const and belongs to the caller, so the focus flag is cleared in a copy.
        QStyleOptionFrame copy(*frame);
        copy.state &= ~State_HasFocus;
        QProxyStyle::drawPrimitive(pe, &copy, p, w);
        return;
      }
    }
    QProxyStyle::drawPrimitive(pe, opt, p, w);
  }
};
}  // namespace

TKitEdit::TKitEdit(TComponent* AOwner) : TEdit(AOwner) { SetBounds(0, 0, 150, 28); }

void TKitEdit::SetDisableFocusEffect(bool v) {
  if (v == DisableFocusEffect()) return;
  QLineEdit* e = LineEdit();
  if (v) {
    auto* style = new TNoFocusFrameStyle;
    // QWidget::setStyle does not take ownership, hence the parent.
    style->setParent(e);  // freed with the editor
    e->setStyle(style);
    FNoFocusStyle = style;
  } else {
    // The widget has to let go of the style before it is deleted, or it would go on drawing with a
    // dead object. The null pointer then makes DisableFocusEffect() report false again.
    e->setStyle(nullptr);  // back to the program's style
    delete FNoFocusStyle;
    FNoFocusStyle = nullptr;
  }
  e->update();
}

QV_CLASS(TKitEdit, TEdit)
  .Factory(ComponentFactory<TKitEdit>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitEdit(AOwner); }).Params({"AOwner"})
  .Property("TextColor", &TKitEdit::TextColor, &TKitEdit::SetTextColor).As("TAlphaColor").Published().Default(qint64(0xFF000000))
  .Property("DisableFocusEffect", &TKitEdit::DisableFocusEffect, &TKitEdit::SetDisableFocusEffect).Published().Default(false)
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
  // QFont::setPointSizeF accepts only sizes above zero.
  FFontSize = std::max(1.0f, v);
  ApplyLook();
}

void TKitMemo::ApplyLook() {
  QPlainTextEdit* e = TextEdit();
  if (!e) return;
  // Starts from the widget's present palette, and below from its present font, so the roles and
  // attributes not set here keep their values.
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
