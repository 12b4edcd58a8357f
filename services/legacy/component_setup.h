#pragma once
// TqvComponentSetup.SetupComponent: configures a control from a JSON object of settings
// ("Width", "Height", "PositionX", "PositionY", "Align", the four margins; a Pro button's
// "caption", vertical centring by "Height"; a Pro edit's "PromptText"; a Pro control's look on
// its settings: text size, bold, alignment and colour, a label's auto-size, background, corners,
// border, picture fit; a Pro list view's item sizes, columns and view; "ImgUrl" on a Pro button
// or image). Colours are "#RRGGBB" or "#AARRGGBB"; null, "null", "transparent" and "none" mean
// transparent. Keys match exactly,
// else ignoring case; numbers read with the decimal point; anything unusable keeps the
// current value. Nothing happens for a component that is no control or text that is no
// JSON object.

class TComponent;
class QString;
class TwsCustomScripter;

void QvSetupComponent(TComponent* component, const QString& jsonProperties);

// Gives the script class of "qvComponent" its SetupComponent method; runs before the system
// step registers the class from its type information, which keeps the method.
void QvDefineComponentSetupMethod(TwsCustomScripter& scripter);
