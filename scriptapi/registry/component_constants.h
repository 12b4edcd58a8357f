#pragma once
// The named integer constants scripts pass where a component, form or service expects an
// enumeration or flag value: 304 names in 54 groups, added in order to the scripter's system
// library (visible in every unit without qualification). Where a group mirrors a platform
// enumeration its values are that enumeration's ordinals; component_constants.cpp checks
// them at compile time.

#include <QString>
#include <vector>

class TwsCustomScripter;

struct TQvComponentConstant {
  QString Name;
  int Value = 0;
};

// The table, in registration order.
const std::vector<TQvComponentConstant>& QvComponentConstants();
// Adds every constant of the table to the scripter's system library.
void QvRegisterComponentConstants(TwsCustomScripter& scripter);
