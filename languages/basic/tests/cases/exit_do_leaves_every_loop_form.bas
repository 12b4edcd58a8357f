Dim a = 0, b = 0, c = 0
Do While True
  a = a + 1
  If a = 3 Then Exit Do
Loop
Do
  b = b + 1
  If b = 4 Then Exit Do
Loop While True
While True
  c = c + 1
  If c = 5 Then Exit Do
End While
Main = a & b & c
