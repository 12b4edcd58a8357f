/*
 * Checks that exceptions know their class by name and survive being stored and thrown again.
 * WrapCurrentException turns whatever is being handled into an owned Exception object, and Raise
 * later throws it with its dynamic type.
 */
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

TEST(Exceptions, ClassNamesAndInheritance) {
  EDivByZero e(QStringLiteral("Division by zero"));
  EXPECT_EQ(e.ClassName(), QStringLiteral("EDivByZero"));
  // The name is matched without regard to case. Integer division by zero descends from EIntError,
  // not from EMathError.
  EXPECT_TRUE(e.InheritsFrom(QStringLiteral("eintERROR")));
  EXPECT_TRUE(e.InheritsFrom(QStringLiteral("Exception")));
  EXPECT_FALSE(e.InheritsFrom(QStringLiteral("EMathError")));
  EXPECT_STREQ(e.what(), "Division by zero");
  EOleSysError o(QStringLiteral("Invalid class string"), -2147221005);
  EXPECT_TRUE(o.InheritsFrom(QStringLiteral("EOleError")));
}

TEST(Exceptions, CloneKeepsDynamicTypeAndRaise) {
  std::unique_ptr<Exception> stored;
  try {
    throw EInOutError(QStringLiteral("File not found"), 2);
  } catch (...) {
    // The call takes no argument and picks up the exception being handled, so it belongs inside
    // the handler.
    stored = WrapCurrentException();
  }
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->ClassName(), QStringLiteral("EInOutError"));
  // Raise leaves the stored object usable, so the second call below can check that ErrorCode
  // survived too.
  EXPECT_THROW(stored->Raise(), EInOutError);
  try {
    stored->Raise();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
}

TEST(Exceptions, ForeignExceptionsAreWrapped) {
  struct Case { std::function<void()> thrower; QString cls; QString msg; };
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory")},
      {[] { throw std::runtime_error("boom"); }, QStringLiteral("Exception"), QStringLiteral("boom")},
      {[] { throw 42; }, QStringLiteral("Exception"), QStringLiteral("Unknown exception")},
  };
  for (const auto& c : cases) {
    try {
      c.thrower();
    } catch (...) {
      auto e = WrapCurrentException();
      EXPECT_EQ(e->ClassName(), c.cls);
      EXPECT_EQ(e->Message(), c.msg);
    }
  }
}
