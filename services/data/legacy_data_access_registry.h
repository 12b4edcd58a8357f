#pragma once
// Registration step 9: the data-access classes for scripts, in twelve parts run in order.
// This library fills parts 2, 3, 4, 7, 8 and 10 (data source, the SQL Server classes and the
// SQLite query); the others are slots the libraries that build
// them fill (an empty slot registers nothing).

#include <functional>

class TwsCustomScripter;

class TQvLegacyDataAccessRegistry {
public:
  static constexpr int kPartCount = 12;
  static void RegisterTo(TwsCustomScripter& scripter);
  // Gives part `number` (1..12) its body; an empty function empties it.
  static void SetStepBody(int number, std::function<void(TwsCustomScripter&)> body);
  // True while part `number` has no body.
  static bool IsEmpty(int number);
};
