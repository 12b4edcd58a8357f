scripts/syntax_error.pas scripts/int_result.pas
