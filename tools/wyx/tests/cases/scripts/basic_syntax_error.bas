Dim x
x = 1 +
