Dim i = 5
Do While i < 3
  i = i + 100
Loop
Main = i
