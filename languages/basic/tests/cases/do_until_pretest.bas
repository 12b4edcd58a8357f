Dim i = 0
Do Until i >= 4
  i = i + 1
Loop
Main = i
