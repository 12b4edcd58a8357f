#pragma once
// The component library's part of the script API (registration step 15): the Pro components
// and their settings classes, the wrapped standard controls, the network and service
// components and a few support classes; the members their native callbacks implement; the
// form's creation methods; and the enumeration constants. One straight sequence, in this
// order:
//   1. classes by type information under their own names (an existing entry is kept);
//   2. classes by type information under script names (an existing entry is extended);
//      the member groups of six classes follow their class directly;
//   3. the member table;
//   4. the form's creation methods ("AddNew...", "New...", "Create...": components/factories);
//   5. the constants (component_constants.h).
// A class this program does not have (yet) is skipped with its members, and reported by
// MissingComponentLibraryClasses; a member whose callback nobody supplied raises
// "<member>: <callback> is not available yet" when called (component_callbacks.h).

#include <QString>
#include <QStringList>

class TwsCustomScripter;

void RegisterComponentLibrary(TwsCustomScripter& scripter);

// The native class names the registration looks up, in order (both forms), and those
// missing in this program.
QStringList ComponentLibraryClassNames();
QStringList MissingComponentLibraryClasses();
