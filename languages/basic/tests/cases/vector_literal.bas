Dim v
v = [1, "a", 3]
Main = v[2]
