Dim r = "none"
Select Case "b"
  Case "a"
    r = "a"
  Case "c"
    r = "c"
End Select
Main = r
