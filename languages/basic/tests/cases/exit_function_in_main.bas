Main = 1
Exit Function
Main = 2
