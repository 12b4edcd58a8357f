show
@FIX@/directive_blank.json
code:Form1:@CASES@/main_code.pas
