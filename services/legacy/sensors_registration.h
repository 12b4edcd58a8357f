#pragma once
// Step 7 of the script registry: the location manager and, where this program has them, the
// motion sensor classes (TQvMotionSensor with its explicit Variant property Active).

class TwsCustomScripter;

class TQvLegacySensorsRegistry {
public:
  static void RegisterTo(TwsCustomScripter& scripter);
};
