scripts/div_zero.pas
