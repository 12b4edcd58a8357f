Dim x = 1

Sub Inc(ByRef a)
  a = a + 1
End Sub

Inc(x)
Inc(x)
Main = x
