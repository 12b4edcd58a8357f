scripts/int_result.pas
