Dim i = 10, n = 0
Do
  n = n + 1
Loop Until i >= 3
Main = n
