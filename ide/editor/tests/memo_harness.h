// Drives a TSyntaxMemo on a shown form with real Qt events sent to its peer, steps the editor
// clock by hand and checks grabs by colour.
#pragma once

#include "ide/editor/editorclock.h"
#include "platform/ui/graphics/uiclock.h"
#include "ide/editor/syntaxmemo.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// The manual UI clock, stepped in milliseconds (whole 60 Hz frames; the rest carries over).
struct TEditorTestClock {
  TUIClockScope scope;
  void Advance(int AMs) { scope.Clock().Advance(AMs / 1000.0); }
};

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class MemoHarness {
 public:
  explicit MemoHarness(float w = 640, float h = 400) {
    form = std::make_unique<TForm>();
    form->SetBounds(0, 0, w, h);
    memo = new TSyntaxMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(0, 0, w, h);
    form->Show();
    memo->SetFocus();
    QApplication::processEvents();
  }
  ~MemoHarness() {
    form.reset();
  }

  QWidget* Peer() const { return memo->Peer(); }

  void Key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(Peer(), &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(Peer(), &release);
  }
  void Ctrl(char letter) { Key(Qt::Key_A + (letter - 'A'), Qt::ControlModifier, QString(QChar(letter - 'A' + 1))); }
  void Type(const QString& s) {
    for (QChar c : s) {
      int k = 0;
      if (c >= u'a' && c <= u'z') k = Qt::Key_A + (c.unicode() - u'a');
      else if (c >= u'A' && c <= u'Z') k = Qt::Key_A + (c.unicode() - u'A');
      else if (c >= u'0' && c <= u'9') k = Qt::Key_0 + (c.unicode() - u'0');
      else if (c == u' ') k = Qt::Key_Space;
      else k = c.unicode();  // punctuation keys share their character codes
      Key(k, Qt::NoModifier, QString(c));
    }
  }
  void Press(float x, float y, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
    const QPointF local(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, local, Peer()->mapToGlobal(local), b, b, mods);
    QApplication::sendEvent(Peer(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, Peer()->mapToGlobal(local), b, Qt::NoButton, mods);
    QApplication::sendEvent(Peer(), &release);
  }
  QImage Grab() const { return Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

  // True when some pixel of the rectangle is within tolerance of the colour on every channel.
  static bool HasColor(const QImage& img, QRectF r, QRgb want, int tol = 3) {
    const QRect box = r.toAlignedRect().intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (std::abs(qRed(c) - qRed(want)) <= tol && std::abs(qGreen(c) - qGreen(want)) <= tol &&
            std::abs(qBlue(c) - qBlue(want)) <= tol)
          return true;
      }
    return false;
  }
  static bool Near(QRgb c, QRgb want, int tol = 3) {
    return std::abs(qRed(c) - qRed(want)) <= tol && std::abs(qGreen(c) - qGreen(want)) <= tol &&
           std::abs(qBlue(c) - qBlue(want)) <= tol;
  }
  // The cells of columns [c1, c2) of a line.
  QRectF Cells(int line, int c1, int c2) const {
    const QPointF p = memo->CaretToPoint({line, c1});
    return QRectF(p.x(), p.y(), (c2 - c1) * memo->CharW(), memo->LineH());
  }

  TEditorTestClock clock;
  std::unique_ptr<TForm> form;
  TSyntaxMemo* memo = nullptr;

 private:
};
