Sub Fail
  Dim z = 0
  z = 1 Div z
End Sub

Dim a = 1
Try
  Fail()
Except
  a = 2
End
Main = a
