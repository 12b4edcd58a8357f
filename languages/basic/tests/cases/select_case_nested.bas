Dim r = ""
Select Case 2
  Case 1
    r = "one"
  Case 2
    Select Case 5
      Case 5
        r = "two-five"
      Case Else
        r = "two-else"
    End Select
  Case Else
    r = "else"
End Select
Main = r
