Dim o
o = New TNoSuchClass(1)
