Dim i, s = 0
For i = 1 To 10
  s = s + i
Next
Main = s & " " & i
