Dim x
Set x = 4
Main = x
