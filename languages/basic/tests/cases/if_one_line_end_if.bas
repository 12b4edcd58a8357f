Dim y = 0
If y = 0 Then y = 1 Else y = 2 End If
Main = y
