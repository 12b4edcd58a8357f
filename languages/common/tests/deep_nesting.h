// Deeply nested source text and deep recursion for the language tests: the three nesting
// forms (arithmetic in parentheses, bare parentheses, nested calls of one routine F(x) =
// x + 1), a check of the compile error the nesting guard gives, and a run on a thread with a
// small native stack.
#pragma once

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <QRegularExpression>
#include <QString>
#include <functional>

namespace langtest {

struct NestedForm {
  const char* Name;
  QString Expression;
  qint64 Value;
};

// The forms `levels` deep.
inline std::vector<NestedForm> NestedForms(int levels) {
  return {
      {"arithmetic", QStringLiteral("(1+").repeated(levels) + u'1' + QString(levels, u')'), levels + 1},
      {"parentheses", QString(levels, u'(') + u'1' + QString(levels, u')'), 1},
      {"calls", QStringLiteral("F(").repeated(levels) + u'1' + QString(levels, u')'), levels + 1},
  };
}

// An outcome of the nesting guard: "EwsCompileError: Unit Main: Expression nested too
// deeply." with a source position on `row` inside the expression (which starts after column
// `firstColumn`).
inline void ExpectNestedTooDeeply(const QString& outcome, int row, int firstColumn) {
  static const QRegularExpression shape(
      QStringLiteral("^EwsCompileError: Unit Main: Expression nested too deeply\\.\\r\\nSource position: (\\d+),(\\d+)$"));
  const QRegularExpressionMatch m = shape.match(outcome);
  ASSERT_TRUE(m.hasMatch()) << outcome.toStdString();
  EXPECT_EQ(m.captured(1).toInt(), row);
  EXPECT_GT(m.captured(2).toInt(), firstColumn);
}

// Runs `work` on a new thread whose native stack is `bytes` large and waits for it.
inline void OnThreadWithStack(size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace langtest
