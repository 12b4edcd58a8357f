locate
Compiling 4 unit(s)
