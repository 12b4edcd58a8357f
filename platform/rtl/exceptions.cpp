/*
 * Implements the exception base class and folds whatever C++ exception is caught into that family.
 * The message is kept both as QString and as UTF-8, so what() can return a pointer into a member
 * instead of a temporary.
 */
#include "platform/rtl/exceptions.h"

#include <new>

Exception::Exception(QString message, int helpContext)
    : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()), FHelpContext(helpContext) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& message) {
  FMessage = message;
  FUtf8 = message.toUtf8();
}

bool Exception::InheritsFrom(const QString& className) const {
  return className.compare(QLatin1String("Exception"), Qt::CaseInsensitive) == 0;
}

bool EInOutError::InheritsFrom(const QString& className) const {
  return className.compare(QLatin1String("EInOutError"), Qt::CaseInsensitive) == 0 ||
         Exception::InheritsFrom(className);
}

bool EOleSysError::InheritsFrom(const QString& className) const {
  return className.compare(QLatin1String("EOleSysError"), Qt::CaseInsensitive) == 0 ||
         EOleError::InheritsFrom(className);
}

std::unique_ptr<Exception> WrapCurrentException() {
  try {
    // Rethrows to find the type, so an exception must be in flight; without one, this ends in
    // std::terminate. Exception and bad_alloc must stay ahead of std::exception, their base.
    throw;
  } catch (const Exception& e) {
    return e.Clone();
  } catch (const std::bad_alloc&) {
    return std::make_unique<EOutOfMemory>(QStringLiteral("Out of memory"));
  } catch (const std::exception& e) {
    return std::make_unique<Exception>(QString::fromUtf8(e.what()));
  } catch (...) {
    return std::make_unique<Exception>(QStringLiteral("Unknown exception"));
  }
}

QString ExceptionMessage(std::exception_ptr e) {
  if (!e) return QString();
  try {
    std::rethrow_exception(e);
  } catch (...) {
    // The handler around this call supplies the exception that WrapCurrentException needs.
    return WrapCurrentException()->Message();
  }
}
