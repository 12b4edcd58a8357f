Sub Inc(ByRef a)
  a = a + 1
End Sub

Inc(1 + 2)
