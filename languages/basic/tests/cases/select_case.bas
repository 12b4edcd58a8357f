Function Pick(x)
  Select Case x
    Case 1, 2
      Pick = "low"
    Case 3
      Pick = "three"
    Case Else
      Pick = "other"
  End Select
End Function

Main = Pick(1) & " " & Pick(2) & " " & Pick(3) & " " & Pick(9)
