events
extract
@CASES@/online.dfm
