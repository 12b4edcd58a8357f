Dim s
s = "a" & 1
Main = s & 2.5
