scripts/text_result.pas
