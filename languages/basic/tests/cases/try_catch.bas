Dim a = 1, z = 0
Try
  a = a Div z
  a = 5
Catch
  a = 99
End Try
Main = a
