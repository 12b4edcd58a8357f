Dim a = 1, b = a + 1, c = "x"

Function F
  Dim p = 10, q = p * 2
  F = p + q
End Function

Main = a & b & c & F()
