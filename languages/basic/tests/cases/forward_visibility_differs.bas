Private Sub P Forward
Public Sub P
End Sub
