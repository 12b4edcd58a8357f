scripts/basic_div_zero.bas
