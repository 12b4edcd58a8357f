#include "runtime/core/pattern_cache.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace Qv {
namespace {

// Dynamic patterns (built from unit and class names) are bounded by the projects a process
// opens; the cap keeps a long-running host from growing without end.
constexpr qsizetype kMaxCachedPatterns = 4096;

struct Cache {
  QMutex lock;
  QHash<QString, QRegularExpression> items;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

} // namespace

QRegularExpression CachedRegex(const QString& pattern, bool caseInsensitive) {
  Cache& c = TheCache();
  const QString key = (caseInsensitive ? QStringLiteral("i:") : QStringLiteral("c:")) + pattern;
  QMutexLocker guard(&c.lock);
  auto it = c.items.constFind(key);
  if (it != c.items.constEnd()) return *it;
  if (c.items.size() >= kMaxCachedPatterns) c.items.clear();
  QRegularExpression rx(pattern, caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                 : QRegularExpression::NoPatternOption);
  rx.optimize();
  c.items.insert(key, rx);
  return rx;
}

bool RegexMatches(const QString& text, const QString& pattern, bool caseInsensitive) {
  return CachedRegex(pattern, caseInsensitive).match(text).hasMatch();
}

} // namespace Qv
