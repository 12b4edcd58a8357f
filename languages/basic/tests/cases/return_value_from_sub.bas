Sub S
  Return 5
End Sub
