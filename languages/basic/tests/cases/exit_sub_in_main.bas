Dim x = 1
Exit Sub
