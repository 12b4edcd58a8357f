Function F(a)
  F = a
  Exit Function
  F = 99
End Function

Main = F(5)
