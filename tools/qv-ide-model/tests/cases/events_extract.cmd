events
extract
@CASES@/five_lines.dfm
