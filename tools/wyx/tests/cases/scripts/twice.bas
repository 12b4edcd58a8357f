Function Twice(a)
  Twice = a * 2
End Function

Main = Twice(21)
