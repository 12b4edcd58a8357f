Dim x
y = 1
