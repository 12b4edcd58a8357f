Function F(a)
  If a > 0 Then Return a * 10
  Return -1
End Function

Main = F(4) + F(-4)
