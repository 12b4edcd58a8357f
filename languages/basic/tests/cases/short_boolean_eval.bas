Dim n = 0

Function Touch
  n = n + 1
  Touch = True
End Function

If (1 = 1) Or Touch() Then n = n + 10
If (1 = 2) And Touch() Then n = n + 100
Main = n
