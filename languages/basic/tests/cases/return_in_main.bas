Return 7
Main = 8
