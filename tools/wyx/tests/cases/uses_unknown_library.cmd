scripts/uses_nowhere.pas
