// TTestButton: a small component described with the reflection DSL, for tests that drive
// host classes from scripts. It has published and public properties, an event, a record-typed
// property, an indexed default property (and a write-only one), a public field, overloads,
// var parameters, a class method, a constructor and a private method. Pick has overloads of
// none and two parameters, so a call with one argument fits none.
#pragma once

#include "platform/component/component.h"

#include <QStringList>

// A record with fields and methods ("Create" included, which record registration ignores).
struct TTestRect {
  qint32 Left = 0;
  qint32 Top = 0;
  qint32 Width = 0;
  qint32 Height = 0;
  qint32 Area() const { return Width * Height; }
  void Offset(qint32 dx, qint32 dy) {
    Left += dx;
    Top += dy;
  }
};
QV_DECLARE_RECORD(TTestRect)

enum TTestButtonKind { bkNormal, bkDefault, bkCancel };
QV_ENUM(TTestButtonKind, "bkNormal", "bkDefault", "bkCancel")

enum TTestButtonOption { boFlat, boRound, boShadow };
QV_ENUM(TTestButtonOption, "boFlat", "boRound", "boShadow")
using TTestButtonOptions = TSet<TTestButtonOption>;
QV_SET(TTestButtonOptions, TTestButtonOption)

class TTestButton : public TComponent {
  QV_OBJECT(TTestButton)
  explicit TTestButton(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  // published
  QString Caption;
  qint32 Width = 75;
  bool Enabled = true;
  TTestButtonKind Kind = bkNormal;
  TTestButtonOptions Options;
  TNotifyEvent OnClick;
  QStringList Items{QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")};
  TTestRect Bounds;
  // public
  qint32 Clicks = 0;
  qint32 Counter = 0;  // a public field
  QStringList FlagLog;

  void Click() {
    ++Clicks;
    OnClick.Invoke(this);
  }
  QString GetItem(qint32 index) const;
  void SetItem(qint32 index, const QString& value);
  void SetFlag(qint32 index, bool value) { FlagLog << QStringLiteral("%1=%2").arg(index).arg(value); }
  static void Swap(qint32& a, qint32& b) {
    const qint32 t = a;
    a = b;
    b = t;
  }
  qint32 Add(qint32 a) { return Width += a; }
  qint32 Add(qint32 a, qint32 b) { return Width += a * b; }
  static qint32 DefaultWidth() { return 75; }
};
