scripts/syntax_error.pas
