#pragma once
// Rule tables of the error translator (error_translator_rules.cpp).

#include <initializer_list>
#include <vector>

namespace Qv::ErrorRules {

struct Rule {
  int Number;
  // Every group must match; a group matches when any of its patterns occurs.
  std::vector<std::vector<const char16_t*>> AllOf;
  // The rule matches only when "ACCESS VIOLATION" does not occur (no groups then).
  bool WithoutAccessViolation;
  const char16_t* Text;  // bilingual "English|Turkish"
  bool AppendMessage;    // the message itself follows the chosen side
};

const std::vector<Rule>& CompileRules();
const std::vector<Rule>& EngineRules();

} // namespace Qv::ErrorRules
