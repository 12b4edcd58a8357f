scripts/counter.pas
