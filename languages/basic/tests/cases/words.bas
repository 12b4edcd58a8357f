Dim x
x = Nothing
Main = "[" & Empty & "]" & true & FALSE
