Dim i, n = 0, last
For i = 1 To 5 Step 0.5
  n = n + 1
  last = i
Next
Main = n & " " & last
