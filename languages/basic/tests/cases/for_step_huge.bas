Dim i, n = 0
For i = 1 To 5 Step 1e300
  n = n + 1
Next
Main = n
