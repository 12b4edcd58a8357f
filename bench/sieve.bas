' Basic has no array declaration: the flags come from the system library.
Dim flags, i, j, count, n
n = 2000000
flags = VarArrayCreate([0, n], 12)
For i = 2 To n
  flags[i] = True
Next
count = 0
For i = 2 To n
  If flags[i] Then
    count = count + 1
    j = i * i
    While j <= n
      flags[j] = False
      j = j + i
    End While
  End If
Next
Main = count
