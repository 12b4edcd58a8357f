Dim i = 0
Do
  i = i + 2
Loop While i < 7
Main = i
