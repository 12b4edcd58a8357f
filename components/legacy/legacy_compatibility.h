#pragma once
// What older projects expect of the script system: the typed array classes and the global
// "Application" object.

class TwsCustomScripter;

class TQvLegacyCompatibility {
public:
  // Publishes the seven typed arrays (public and published members, merged into an existing
  // entry, not recursive) and adds the application object to the system library.
  static void RegisterTo(TwsCustomScripter& scripter);
};
