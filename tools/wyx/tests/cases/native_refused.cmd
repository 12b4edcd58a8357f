scripts/native_abs.pas
