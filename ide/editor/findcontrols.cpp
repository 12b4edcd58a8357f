/*
 * Wraps Qt widgets and the kit's button as controls that report through std::function members.
 * Typed text goes from the line edit to OnChangeTracking, while a key filter sees Enter and Escape
 * first and offers them to OnKey. A button press runs the base click and then OnPress; switching a
 * toggle's Tag is left to that handler.
 */
#include "ide/editor/findcontrols.h"

#include "ide/workbench/kit/kitchrome.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

class TFindEdit::KeyFilter : public QObject {
 public:
  explicit KeyFilter(TFindEdit* owner) : owner_(owner) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !owner_->OnKey) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    quint16 key = 0;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) key = VirtualKeys::vkReturn;
    if (k->key() == Qt::Key_Escape) key = VirtualKeys::vkEscape;
    if (key == 0) return false;
    owner_->OnKey(key);
    // The handler zeroes the key to claim it: true then keeps the event from the QLineEdit, false
    // lets it through.
    return key == 0;
  }

 private:
  TFindEdit* owner_;
};

TFindEdit::TFindEdit(TComponent* AOwner) : TControl(AOwner) {
  Peer()->setFocusPolicy(Qt::NoFocus);
  edit_ = new QLineEdit(Peer());
  filter_ = new KeyFilter(this);
  edit_->installEventFilter(filter_);
  // textEdited fires for user edits but not for setText, so SetText never calls OnChangeTracking.
  QObject::connect(edit_, &QLineEdit::textEdited, [this] {
    if (OnChangeTracking) OnChangeTracking();
  });
  edit_->show();
}

TFindEdit::~TFindEdit() {
  // The filter has no QObject parent, so it is deleted here, after it is taken off the edit.
  edit_->removeEventFilter(filter_);
  delete filter_;
}

QString TFindEdit::Text() const { return edit_->text(); }
void TFindEdit::SetText(const QString& AText) { edit_->setText(AText); }
void TFindEdit::SetPromptText(const QString& AText) { edit_->setPlaceholderText(AText); }
void TFindEdit::FocusEdit() { edit_->setFocus(Qt::OtherFocusReason); }

void TFindEdit::Resize() {
  edit_->setGeometry(0, 0, int(Width()), int(Height()));
  TControl::Resize();
}

TFindButton::TFindButton(TComponent* AOwner, const QString& AText) : TKitButton(AOwner) {
  KitPrepareButton(this);
  SetText(AText);
  Peer()->setFocusPolicy(Qt::NoFocus);
}

void TFindButton::Click() {
  TKitButton::Click();
  if (OnPress) OnPress();
}

TFindLabel::TFindLabel(TComponent* AOwner) : TControl(AOwner) {
  Peer()->setFocusPolicy(Qt::NoFocus);
  SetHitTest(false);
}

void TFindLabel::SetTextAndRepaint(const QString& AText) {
  Text = AText;
  Repaint();
}

void TFindLabel::Paint(QPainter& p) {
  p.setPen(QColor::fromRgba(Color));
  p.drawText(QRectF(0, 0, Width(), Height()), Qt::AlignLeft | Qt::AlignVCenter, Text);
}
