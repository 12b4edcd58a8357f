// The symbol-info block of a compiled-code image: a unit's symbol tables as a CBOR map.
//
// The block is self-describing: every property is stored under its name ("Routines",
// "Globals", "MainRoutineName", "ScriptClassName", "FormResource", "Behavior", "UnitName"),
// collections item by item with the items' own properties, enumerations by their value names
// and the main routine by its name. Reading restores the properties in that order, so the
// main routine is found among the routines just read. Unknown names are skipped; a value of
// the wrong kind or an unknown enumeration name is refused with EReadError.
#pragma once

#include <QByteArray>

class TwsScriptInfo;

QByteArray WriteSymbolInfo(const TwsScriptInfo& info);
// Fills `info` (which the caller has cleared) from a block.
void ReadSymbolInfo(const QByteArray& block, TwsScriptInfo& info);
