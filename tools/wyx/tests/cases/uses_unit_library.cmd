scripts/helper.pas scripts/uses_helper.pas
