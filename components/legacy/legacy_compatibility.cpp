/*
 * Hands each typed array class to the scripter under its script name, then adds the application
 * object to the system library.
 */
#include "components/legacy/legacy_compatibility.h"

#include "components/legacy/typed_arrays.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "platform/ui/application.h"

void TQvLegacyCompatibility::RegisterTo(TwsCustomScripter& scripter) {
  for (const TQvTypedArrayClass& c : QvTypedArrayClasses())
    scripter.DefineClassByRTTI(c.Class, QString::fromLatin1(c.ScriptName), kDefaultVisibilityFilter, false, roInclude);
  // A scripter without a system library still gets the array classes; only the global object is
  // left out.
  if (TwsClass* system = scripter.SystemLibrary())
    system->AddObject(QStringLiteral("Application"), static_cast<TObject*>(Application()),
                      wsHostClassOf(TApplication::StaticClass()));
}
