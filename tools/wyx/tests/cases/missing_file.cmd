scripts/missing.pas
