// The failures of the data layer.
//
// EDatabaseError is the dataset family's error; ESQLiteError and EMSSQLError carry what the
// database said, unchanged. A message about a named dataset starts with "Name: ".
#pragma once

#include "platform/rtl/exceptions.h"

QV_DECLARE_EXCEPTION(EDatabaseError, Exception);

class ESQLiteError : public EDatabaseError {
public:
  ESQLiteError(QString message, int errorCode) : EDatabaseError(std::move(message)), ErrorCode(errorCode) {}
  QString ClassName() const override { return QStringLiteral("ESQLiteError"); }
  bool InheritsFrom(const QString& className) const override {
    return className.compare(QLatin1String("ESQLiteError"), Qt::CaseInsensitive) == 0 ||
           EDatabaseError::InheritsFrom(className);
  }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<ESQLiteError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  int ErrorCode = 0;  // the SQLite result code (extended where SQLite gives one)
};

class EMSSQLError : public EDatabaseError {
public:
  EMSSQLError(QString message, int number = 0, int severity = 0, int line = 0)
      : EDatabaseError(std::move(message)), Number(number), Severity(severity), Line(line) {}
  QString ClassName() const override { return QStringLiteral("EMSSQLError"); }
  bool InheritsFrom(const QString& className) const override {
    return className.compare(QLatin1String("EMSSQLError"), Qt::CaseInsensitive) == 0 ||
           EDatabaseError::InheritsFrom(className);
  }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EMSSQLError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  int Number = 0;    // the server's message number (0 for failures of the client)
  int Severity = 0;
  int Line = 0;
};

class TComponent;
// Raises EDatabaseError with `message`, prefixed "Name: " when `component` has a name.
[[noreturn]] void DatabaseError(const QString& message, const TComponent* component = nullptr);
