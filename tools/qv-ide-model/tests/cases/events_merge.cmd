events
merge
@CASES@/four_lines.dfm
@CASES@/bindings.txt
