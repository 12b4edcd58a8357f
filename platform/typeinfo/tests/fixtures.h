// Small host classes, an enumeration, a set and a record, described for the tests.
#pragma once

#include "platform/typeinfo/builder.h"

enum TTestShape { tsCircle, tsSquare, tsTriangle };
// The names must stand in the order of the enumerators, because a name's position in the list is
// its ordinal: tsSquare is 1.
QV_ENUM(TTestShape, "tsCircle", "tsSquare", "tsTriangle")
using TTestShapes = TSet<TTestShape>;
QV_SET(TTestShapes, TTestShape)

struct TTestPoint {
  double X = 0;
  double Y = 0;
  double Sum() const { return X + Y; }
  // Changes the record in place; {1, 2} scaled by 10 becomes {10, 20}.
  void Scale(double f) {
    X *= f;
    Y *= f;
  }
};
QV_DECLARE_RECORD(TTestPoint)

class TTestBase : public TObject {
  QV_OBJECT(TTestBase)
  int GetId() const { return FId; }
  void SetId(int v) { FId = v; }
  QString FCaption;
  int FId = 0;
};

class TTestWidget : public TTestBase {
  QV_OBJECT(TTestWidget)
  explicit TTestWidget(TObject* owner = nullptr) : Owner(owner) {}
  // Only stored: the owner is not told about the widget, so whoever creates it must delete it.
  TObject* Owner;
  double FWidth = 10;
  bool FVisible = true;
  TTestShape FShape = tsCircle;
  TTestShapes FShapes;
  quint32 FColor = 0xFF000000u;
  double FWhen = 0;
  qint64 FBig = 0;
  Variant FData;
  TNotifyEvent FOnClick;
  TTestPoint FOrigin;
  TTestWidget* FBuddy = nullptr;
  QStringList FItems{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  int FWriteOnlySink = 0;

  QString GetItem(int i) const { return FItems.value(i); }
  // An index outside the list is ignored, so the list never grows; GetItem gives an empty string
  // for it.
  void SetItem(int i, const QString& s) {
    if (i >= 0 && i < FItems.size()) FItems[i] = s;
  }
  int Add(int a) { return a + 1; }
  int Add(int a, int b) { return a + b; }
  void Swap(int& a, int& b) { std::swap(a, b); }
  // Cuts at the first comma, so "a,b,c" gives "a" and "b,c". Without a comma it returns false and
  // leaves head and tail as they were.
  bool Split(const QString& s, QString& head, QString& tail) {
    const int i = int(s.indexOf(QLatin1Char(',')));
    if (i < 0) return false;
    head = s.left(i);
    tail = s.mid(i + 1);
    return true;
  }
  void Fail() { throw EConvertError(QStringLiteral("boom")); }
  static int Twice(int x) { return 2 * x; }
};
