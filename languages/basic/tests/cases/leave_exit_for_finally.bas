Dim i, s = ""
For i = 1 To 5
  Try
    If i = 3 Then Exit For
    s = s & "b"
  Finally
    s = s & "f"
  End Try
Next
Main = s
