Dim i
For i = 1 To 1000000
  Counter.Add(1)
Next
Main = Counter.Value
