scripts/text_result.pas scripts/int_result.pas
