#pragma once
// The variant style members of the Pro settings classes: "FontStyle" of "TQvProSettings" and
// "Style" of "TQvFontSettings", both a bit mask to read and any style value to write.

class TwsCustomScripter;

// Defines both on the classes' entries when they are registered (nothing otherwise); the
// component registration calls it after defining the classes.
void QvRegisterProSettingsMembers(TwsCustomScripter& scripter);
