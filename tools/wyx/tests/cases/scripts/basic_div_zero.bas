Dim z = 0
Main = 1 Div z
