Dim a, b = 7
Function F
  Dim c, d, e = "z"
  F = c & d & e
End Function
Main = a + b & F()
