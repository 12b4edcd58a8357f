Public a = 1
Private b = 2
Dim c = 3
Main = a + b + c
