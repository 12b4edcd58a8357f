/*
 * Keeps one language code for the whole process behind a mutex and splits bilingual literals by
 * it. The first read takes the code from the locale unless SetUiLang came earlier; either way the
 * resolved flag is set, and the locale is not asked again until a reset. PickUiText and
 * IsTurkishUi read through CurrentUiLang and take no lock themselves, which matters because the
 * mutex is not recursive.
 */
#include "runtime/core/ui_language.h"

#include "platform/os/localeinfo.h"

#include <QMutex>
#include <QMutexLocker>

namespace Qv {
namespace {

struct UiLangState {
  QMutex lock;
  QString code = QStringLiteral("en");
  bool resolved = false;
};

// A function-local static is built on first use, so callers that run during static initialisation
// find it ready.
UiLangState& State() {
  static UiLangState state;
  return state;
}

} // namespace

bool IsTurkishLocale() { return LocaleInfo::IsTurkishLocale(); }

QString CurrentUiLang() {
  UiLangState& s = State();
  QMutexLocker guard(&s.lock);
  if (!s.resolved) {
    s.resolved = true;
    s.code = IsTurkishLocale() ? QStringLiteral("tr") : QStringLiteral("en");
  }
  return s.code;
}

void SetUiLang(const QString& code) {
  UiLangState& s = State();
  QMutexLocker guard(&s.lock);
  s.resolved = true;
  s.code = code.trimmed().compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0 ? QStringLiteral("tr")
                                                                                 : QStringLiteral("en");
}

bool IsTurkishUi() { return CurrentUiLang().compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0; }

QString PickUiText(const QString& text, const QString& separator) {
  if (separator.isEmpty()) return text;
  const qsizetype at = text.indexOf(separator);
  if (at < 0) return text;
  return IsTurkishUi() ? text.mid(at + separator.size()) : text.left(at);
}

void ResetUiLangForTesting() {
  UiLangState& s = State();
  QMutexLocker guard(&s.lock);
  s.resolved = false;
  s.code = QStringLiteral("en");
}

} // namespace Qv
