Dim x = 1

Sub Change(ByVal a, b)
  a = 10
  b = 20
End Sub

Change(x, x)
Main = x
