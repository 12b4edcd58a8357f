Function CAbs Lib "libc.so.6" Alias "abs" CDecl (ByVal x As Integer) As Integer

Main = CAbs(-42)
