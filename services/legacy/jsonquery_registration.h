#pragma once
// The JSON-backed dataset for scripts: "TQvJSonQuery" from its type information, then the
// explicit Post (optional DoDateSQL), the Fields indexed property and TField.FieldName.

class TwsCustomScripter;

void QvRegisterJsonQueryScriptClass(TwsCustomScripter& scripter);
