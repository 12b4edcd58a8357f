Dim x
x = 1
Main = "basic " & x
