// The exception family of the run-time library.
//
// Every failure the system raises on purpose is an `Exception` (or derived): a message,
// a help context and a virtual class name that returns the Delphi-style name that scripts
// and logs show ("EConvertError", ...). Foreign C++ exceptions are folded into the family
// where they are caught (`WrapCurrentException`).
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <memory>

class Exception : public std::exception {
public:
  explicit Exception(QString message = QString(), int helpContext = 0);
  ~Exception() override;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  const QString& Message() const { return FMessage; }
  void SetMessage(const QString& message);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int value) { FHelpContext = value; }

  // Delphi-style class name ("Exception", "EConvertError", ...).
  virtual QString ClassName() const { return QStringLiteral("Exception"); }
  // True when this class is, or derives from, the class named (ASCII case-insensitive).
  virtual bool InheritsFrom(const QString& className) const;
  // A copy with the same dynamic type; lets a caught exception be stored and raised again.
  virtual std::unique_ptr<Exception> Clone() const { return std::make_unique<Exception>(*this); }
  // Throws a copy with the same dynamic type.
  [[noreturn]] virtual void Raise() const { throw *this; }

  const char* what() const noexcept override { return FUtf8.constData(); }

private:
  QString FMessage;
  QByteArray FUtf8;
  int FHelpContext = 0;
};

// Declares `Name` derived from `Base`, with the usual constructors and the virtuals above.
#define QV_DECLARE_EXCEPTION(Name, Base)                                                     \
  class Name : public Base {                                                                 \
  public:                                                                                    \
    using Base::Base;                                                                        \
    QString ClassName() const override { return QStringLiteral(#Name); }                     \
    bool InheritsFrom(const QString& className) const override {                             \
      return className.compare(QLatin1String(#Name), Qt::CaseInsensitive) == 0 ||           \
             Base::InheritsFrom(className);                                                  \
    }                                                                                        \
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<Name>(*this); } \
    [[noreturn]] void Raise() const override { throw *this; }                                \
  }

// Raised to unwind quietly: handlers do not report it.
QV_DECLARE_EXCEPTION(EAbort, Exception);
QV_DECLARE_EXCEPTION(EConvertError, Exception);
QV_DECLARE_EXCEPTION(EOutOfMemory, Exception);
QV_DECLARE_EXCEPTION(EAccessViolation, Exception);
QV_DECLARE_EXCEPTION(EExternalException, Exception);
QV_DECLARE_EXCEPTION(EAssertionFailed, Exception);
QV_DECLARE_EXCEPTION(EParserError, Exception);
QV_DECLARE_EXCEPTION(EListError, Exception);
QV_DECLARE_EXCEPTION(EStringListError, EListError);
QV_DECLARE_EXCEPTION(EArgumentException, Exception);
QV_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
QV_DECLARE_EXCEPTION(ENotSupportedException, Exception);
QV_DECLARE_EXCEPTION(EInvalidOperation, Exception);
QV_DECLARE_EXCEPTION(EInvalidPointer, Exception);
QV_DECLARE_EXCEPTION(EInvalidCast, Exception);

// The IDE's and the runtime's own failures, raised with a plain message.
QV_DECLARE_EXCEPTION(EQuorvelException, Exception);

// Integer arithmetic.
QV_DECLARE_EXCEPTION(EIntError, Exception);
QV_DECLARE_EXCEPTION(EDivByZero, EIntError);
QV_DECLARE_EXCEPTION(ERangeError, EIntError);
QV_DECLARE_EXCEPTION(EIntOverflow, EIntError);

// Floating-point arithmetic.
QV_DECLARE_EXCEPTION(EMathError, Exception);
QV_DECLARE_EXCEPTION(EInvalidOp, EMathError);
QV_DECLARE_EXCEPTION(EZeroDivide, EMathError);
QV_DECLARE_EXCEPTION(EOverflow, EMathError);
QV_DECLARE_EXCEPTION(EUnderflow, EMathError);
QV_DECLARE_EXCEPTION(EInvalidArgument, EMathError);

// Streams and files.
QV_DECLARE_EXCEPTION(EStreamError, Exception);
QV_DECLARE_EXCEPTION(EFCreateError, EStreamError);
QV_DECLARE_EXCEPTION(EFOpenError, EStreamError);
QV_DECLARE_EXCEPTION(EReadError, EStreamError);
QV_DECLARE_EXCEPTION(EWriteError, EStreamError);

// OLE automation.
QV_DECLARE_EXCEPTION(EOleError, Exception);

// Variants.
QV_DECLARE_EXCEPTION(EVariantError, Exception);
QV_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError);
QV_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);
QV_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError);
QV_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
QV_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
QV_DECLARE_EXCEPTION(EVariantArrayLockedError, EVariantError);
QV_DECLARE_EXCEPTION(EVariantNotImplError, EVariantError);

// Input/output error with the operating system's error code.
class EInOutError : public Exception {
public:
  EInOutError(QString message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
  QString ClassName() const override { return QStringLiteral("EInOutError"); }
  bool InheritsFrom(const QString& className) const override;
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EInOutError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  int ErrorCode = 0;
};

// OLE system error with its HRESULT-style code.
class EOleSysError : public EOleError {
public:
  EOleSysError(QString message, qint32 errorCode = 0, int helpContext = 0)
      : EOleError(std::move(message), helpContext), ErrorCode(errorCode) {}
  QString ClassName() const override { return QStringLiteral("EOleSysError"); }
  bool InheritsFrom(const QString& className) const override;
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EOleSysError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  qint32 ErrorCode = 0;
};

// Call inside a catch block: the exception in flight as a member of the family
// (std::bad_alloc becomes EOutOfMemory "Out of memory", other std::exception an Exception
// with its what() text, anything else an Exception "Unknown exception").
std::unique_ptr<Exception> WrapCurrentException();
// The message of a stored exception, read the same way (empty for no exception).
QString ExceptionMessage(std::exception_ptr e);

// Variants: an operation the operands do not support, a type code that is no valid type.
QV_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
QV_DECLARE_EXCEPTION(EVariantBadVarTypeError, EVariantError);

// A call of an operation a class leaves abstract.
QV_DECLARE_EXCEPTION(EAbstractError, Exception);
