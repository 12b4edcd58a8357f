// Fills the printf-style placeholders of the engine's message texts.
#pragma once

#include <QString>
#include <QtGlobal>
#include <initializer_list>

// One argument of a message: a number or a text.
class TwsMsgArg {
public:
  TwsMsgArg(qint64 value) : FIsText(false), FNumber(value) {}
  TwsMsgArg(int value) : FIsText(false), FNumber(value) {}
  TwsMsgArg(unsigned value) : FIsText(false), FNumber(value) {}
  TwsMsgArg(const QString& value) : FIsText(true), FText(value) {}
  TwsMsgArg(const char* value) : FIsText(true), FText(QString::fromUtf8(value)) {}

  bool IsText() const { return FIsText; }
  qint64 Number() const { return FNumber; }
  const QString& Text() const { return FText; }

private:
  bool FIsText;
  qint64 FNumber = 0;
  QString FText;
};

// Replaces, in order, %s (text; a number prints in decimal), %d (decimal), %u (decimal of the
// 32-bit unsigned value), %X and %x (hexadecimal of the 32-bit two's-complement value, or of
// the 64-bit one when the number does not fit 32 bits; upper or lower case digits); %% is a percent sign. A placeholder without an argument stays as
// it stands; surplus arguments are ignored.
QString FormatMessage(const char* format, std::initializer_list<TwsMsgArg> args);
QString FormatMessage(const QString& format, std::initializer_list<TwsMsgArg> args);
