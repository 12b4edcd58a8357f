Dim deepest
Sub Down(n)
  deepest = n
  If n < 2000 Then Down(n + 1)
End Sub
Down(1)
Main = deepest
