Dim i, n = 0
For i = 1 To 100
  If i > 3 Then Exit For
  n = n + i
Next
Main = n
