/*
 * Checks that QvRegisterKitClasses returns no duplicates: a repeated name would shrink the set.
 */
#include "platform/kit/kitclasses.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(KitClasses, NamesAreUnique) {
  const QStringList names = QvRegisterKitClasses();
  EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
}
