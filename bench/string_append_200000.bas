Dim i, s
s = ""
For i = 1 To 200000
  s = s & "abc"
Next
Main = s
