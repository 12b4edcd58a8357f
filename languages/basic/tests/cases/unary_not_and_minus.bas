Dim x = 3
Main = -x ^ 2 & " " & (Not True)
