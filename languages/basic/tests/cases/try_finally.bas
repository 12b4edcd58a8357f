Dim a = 1
Try
  a = a + 1
Finally
  a = a * 10
End Try
Main = a
