Dim a = 1, b = 5, r = ""
If a = 1 Or b = 2 Then r = "yes" Else r = "no"
If (a = 1) Or (b = 2) Then r = r & "-yes"
Main = r
