Dim i
For i = 1 To 3
  Do
    Exit For
  Loop Until True
Next
