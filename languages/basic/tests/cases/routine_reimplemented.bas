Sub P
End Sub
Sub P
End Sub
