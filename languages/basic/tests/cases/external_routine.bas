Function Beep Lib "user32.dll" Alias "MessageBeep" StdCall (ByVal kind) As Integer

Main = 1
