Dim n = 0

Sub S
  n = 1
  Return
  n = 2
End Sub

S()
Main = n
