scripts/no_result.pas
