#pragma once
// What the wrapped standard controls share: the two free tags scripts keep on a control
// (the system never reads them) and, for those that publish them, Left and Top as the
// position.

#include <QString>

class TQvTagged {
public:
  qint32 QvTagInt() const { return FQvTagInt; }
  void SetQvTagInt(qint32 v) { FQvTagInt = v; }
  QString QvTagStr() const { return FQvTagStr; }
  void SetQvTagStr(const QString& v) { FQvTagStr = v; }

private:
  qint32 FQvTagInt = 0;
  QString FQvTagStr;
};

// In a registration block: the two tags of class C.
#define QV_NATIVE_TAGS(C)                                                                                 \
  .Property("QvTagInt", [](const C& c) { return c.QvTagInt(); }, [](C& c, qint32 v) { c.SetQvTagInt(v); }) \
      .Published()                                                                                         \
      .Default(0)                                                                                          \
  .Property("QvTagStr", [](const C& c) { return c.QvTagStr(); }, [](C& c, const QString& v) { c.SetQvTagStr(v); }) \
      .Published()                                                                                         \
      .Default("")

// Left and Top (the position, not stored: Position is) and qvSetPosition of control class C.
#define QV_NATIVE_POSITION(C)                                                                         \
  .Property("Left", [](const C& c) { return c.Position()->X(); }, [](C& c, float v) { c.Position()->SetX(v); }) \
      .Published()                                                                                     \
      .Stored(false)                                                                                   \
  .Property("Top", [](const C& c) { return c.Position()->Y(); }, [](C& c, float v) { c.Position()->SetY(v); }) \
      .Published()                                                                                     \
      .Stored(false)                                                                                   \
  .Method("qvSetPosition", [](C& c, qint32 PosLeft, qint32 PosTop) { c.Position()->SetX(float(PosLeft)), c.Position()->SetY(float(PosTop)); }) \
      .Params({"PosLeft", "PosTop"})

// Factory and constructor of component class C.
#define QV_NATIVE_CREATE(C) \
  .Factory(ComponentFactory<C>()).Constructor("Create", [](TComponent* AOwner) { return new C(AOwner); }).Params({"AOwner"})
