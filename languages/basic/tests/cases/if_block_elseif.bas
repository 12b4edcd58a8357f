Function Grade(n)
  If n >= 90 Then
    Grade = "A"
  ElseIf n >= 80 Then
    Grade = "B"
  ElseIf n >= 70 Then
    Grade = "C"
  Else
    Grade = "F"
  End If
End Function

Main = Grade(95) & Grade(85) & Grade(75) & Grade(5)
