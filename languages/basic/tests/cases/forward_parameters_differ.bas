Sub P(a) Forward
Sub P(a, b)
End Sub
