// TScriptFormLoader: builds a script form from its form text.
//
// With event loading on, an event the text assigns ("OnClick = Button1Click") is not looked
// up as a method of the form: the loader records it as the line "Button1.OnClick=Button1Click"
// in the form's SaveEvents (the form's own events as "Self.<Event>") and reading goes on;
// the form binds these lines to routines of its run unit once its state has been read. With
// event loading off, such an assignment fails the load as the reader reports it.
//
// Saved properties (the form's SaveProps) are applied in two steps: all but "Position" and
// "BorderStyle" at the end of the form's state reading, those two after the whole text.
#pragma once

#include "engine/scripter/script_objects.h"

#include <QString>

class TComponent;
class TSetTypeInfo;

class TScriptFormLoader {
public:
  explicit TScriptFormLoader(IScriptBasedForm* form);
  ~TScriptFormLoader();
  TScriptFormLoader(const TScriptFormLoader&) = delete;
  TScriptFormLoader& operator=(const TScriptFormLoader&) = delete;

  // Reads `formRes` into the form (as its root). Reader errors other than an unresolved event
  // (or any error while `loadEvents` is false) propagate (EReadError, EParserError).
  void LoadFormResource(const QString& formRes, bool loadEvents);

  // The saved events bound to the run unit's routines (lines whose component the form does
  // not own are skipped); then the saved properties, all but "Position" and "BorderStyle"
  // (`positionAndBorder` false) or only those two.
  static void ApplySavedEvents(IScriptBasedForm& form);
  static void ApplySavedProps(IScriptBasedForm& form, bool positionAndBorder);

private:
  static void ReadState(void* data);
  IScriptBasedForm* FForm;
  QString FLastSearchedMethod;
};

// Sets the published property `name` of `form` from saved text, by the property's kind:
// integers and 64-bit integers, enumerations by value name, floats, strings as they are, sets
// (see SavedSetValue), a component of the form by name (nil when none) and variants as text.
// A name the form does not publish, and other kinds, are skipped; a text that does not fit the
// property raises EConvertError.
void SetSavedProperty(TComponent* form, const QString& name, const QString& value);
// "[a,b]": one leading "[" and one trailing "]" dropped, elements split at every ","
// (not trimmed) and looked up by name; texts shorter than 3 characters are the empty set.
// Elements that name no member are skipped.
quint32 SavedSetValue(const TSetTypeInfo* type, const QString& text);
