// TVarRec: one entry of a constant-argument list ("array of const"), as Format reads it.
#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

class Variant;

enum TVarRecKind : quint8 {
  vtInteger = 0,
  vtBoolean = 1,
  vtChar = 2,
  vtExtended = 3,
  vtString = 4,
  vtPointer = 5,
  vtPChar = 6,
  vtObject = 7,
  vtClass = 8,
  vtWideChar = 9,
  vtPWideChar = 10,
  vtAnsiString = 11,
  vtCurrency = 12,
  vtVariant = 13,
  vtInterface = 14,
  vtWideString = 15,
  vtInt64 = 16,
  vtUnicodeString = 17,
};

// A kind and its payload. Text kinds own their string; vtPointer/vtPChar/vtObject/vtClass/
// vtInterface/vtPWideChar carry a raw pointer; vtVariant points at a Variant owned elsewhere.
struct TVarRec {
  quint8 VType = vtInteger;
  qint64 VInt = 0;          // vtInteger, vtInt64, vtBoolean (0/1), vtCurrency (units)
  double VExtended = 0.0;   // vtExtended
  QChar VChar;              // vtChar, vtWideChar
  QString VString;          // vtString, vtAnsiString, vtWideString, vtUnicodeString, vtPChar text
  const void* VPointer = nullptr;  // vtPointer, vtPChar, vtObject, vtClass, vtInterface, ...
  const Variant* VVariant = nullptr;

  TVarRec() = default;
  TVarRec(int v) : VType(vtInteger), VInt(v) {}
  TVarRec(unsigned v) : VType(vtInt64), VInt(v) {}
  TVarRec(long v) : VType(vtInt64), VInt(v) {}
  TVarRec(long long v) : VType(vtInt64), VInt(v) {}
  TVarRec(unsigned long v) : VType(vtInt64), VInt(qint64(v)) {}
  TVarRec(unsigned long long v) : VType(vtInt64), VInt(qint64(v)) {}
  TVarRec(bool v) : VType(vtBoolean), VInt(v ? 1 : 0) {}
  TVarRec(double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(float v) : VType(vtExtended), VExtended(double(v)) {}
  TVarRec(QChar c) : VType(vtWideChar), VChar(c) {}
  TVarRec(char16_t c) : VType(vtWideChar), VChar(c) {}
  TVarRec(const QString& s) : VType(vtUnicodeString), VString(s) {}
  TVarRec(const char* s) : VType(vtUnicodeString), VString(QString::fromUtf8(s)) {}
  TVarRec(const Variant* v) : VType(vtVariant), VVariant(v) {}
  TVarRec(const void* p) : VType(vtPointer), VPointer(p) {}

  static TVarRec Currency(qint64 units) {
    TVarRec r;
    r.VType = vtCurrency;
    r.VInt = units;
    return r;
  }
  static TVarRec Object(void* obj) {
    TVarRec r;
    r.VType = vtObject;
    r.VPointer = obj;
    return r;
  }
  static TVarRec Of(quint8 kind) {
    TVarRec r;
    r.VType = kind;
    return r;
  }
};
