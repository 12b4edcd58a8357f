#pragma once
// The machine-readable description of the component part of the script API
// ("script-api.json"): for every script-visible visual component class and the plain script
// form class, its properties (type, permitted values, defaults, nested sub-properties), its
// events and its methods with their parameters. Read from what the registration left in a
// scripter, the classes' type information and, for most classes, a throw-away instance (a
// probe: created without owner or parent, never shown, freed when its class is described).
//
// The text is compact JSON in the Escaped style (pure ASCII) after a UTF-8 byte-order mark.
// The file is written beside the target and renamed over it: a failure raises and leaves an
// existing file as it was.

#include <QString>
#include <functional>
#include <memory>

class JsonObject;
class TObject;
class TwsCustomScripter;

// The document; the caller owns it.
std::unique_ptr<JsonObject> BuildScriptApiJson(TwsCustomScripter& scripter);
// Builds the document and writes it to `fileName`, creating or replacing it.
void SaveScriptApiJson(TwsCustomScripter& scripter, const QString& fileName);

// True while BuildScriptApiJson holds probe instances: a component that would start a web
// engine, media or chart back end, or show a window, when created must not do so then.
bool QvScriptApiProbing();
// Tests: called with every probe right after it was made (an empty function: none).
void SetScriptApiProbeObserver(std::function<void(const TObject* probe)> observer);
