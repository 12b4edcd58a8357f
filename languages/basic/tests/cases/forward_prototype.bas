Sub Later(a) Forward

Function Use(n)
  Later(n)
  Use = n * 3
End Function

Sub Later(a)
End Sub

Main = Use(2)
