Imports Math
Main = Sqrt(16) & " " & Length("abc")
