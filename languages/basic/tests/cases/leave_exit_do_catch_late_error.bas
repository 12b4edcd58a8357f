Dim i = 0, s = "", z = 0
Try
  Do While i < 5
    i = i + 1
    Try
      If i = 2 Then Exit Do
      s = s & "b"
    Catch
      s = s & "inner"
    End Try
  Loop
  s = s & "after"
  i = i Div z
Catch
  s = s & "outer"
End Try
Main = s
