#pragma once
// What the routine families of the script API (scriptapi/routines, components/legacy,
// components/pro) hand to the registration. All five are defined together in
// scriptapi/routines/plugins.cpp; a build without that file registers stand-ins in their
// place (QV_HAVE_ROUTINE_PLUGINS is set when it is there).

class TQvMemberCatalog;
class TwsCustomScripter;

// Definitions of the global routines, the global object's members and the colour constants
// of the routine families.
void QvAddRoutineMembers(TQvMemberCatalog& catalog);
// Registration step 4, items 4 and 5: the members of the script classes "TStrings" and
// "TStringList" (SaveToFile, LoadFromFile, Count, Capacity, Sorted, Text, Strings, Add,
// Insert, Delete, Clear, IndexOf) on the script string list class; the classes' own
// definitions by type information come before.
void QvRegisterNativeStringLists(TwsCustomScripter& scripter);
// Registration step 13: the typed array classes and the application object.
void QvRegisterLegacyCompatibility(TwsCustomScripter& scripter);
// Start-up and end of the routine families (called by QvInitScriptApi / QvShutdownScriptApi).
void QvInitRoutines();
void QvShutdownRoutines();
