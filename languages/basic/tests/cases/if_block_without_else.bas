Dim x = 0
If x = 0 Then
  x = 1
End If
If x = 5 Then
  x = 2
End If
Main = x
