scripts/basic.bas
