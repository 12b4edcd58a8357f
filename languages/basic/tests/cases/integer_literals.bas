Dim x, h
x = 9223372036854775808
h = 0x10
Main = x & " " & h & " " & 0xFFFFFFFF & " " & 0x7fffffff
