Dim i = 0, s = ""
While i < 5
  i = i + 1
  Try
    Try
      If i = 2 Then Exit Do
      s = s & "b"
    Finally
      s = s & "f"
    End Try
  Finally
    s = s & "F"
  End Try
End While
Main = s & i
