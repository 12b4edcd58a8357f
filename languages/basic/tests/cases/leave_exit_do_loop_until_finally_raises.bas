Dim i = 0, s = "", z = 0
Try
  Do
    i = i + 1
    Try
      If i = 2 Then Exit Do
    Finally
      s = s & "f"
      If i = 2 Then i = i Div z
    End Try
  Loop Until i >= 5
  s = s & "unreached"
Catch
  s = s & "caught"
End Try
Main = s & i
