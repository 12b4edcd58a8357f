Dim x = 3, y = 0, z = 0
If x > 1 Then y = 2 : z = 5
If x > 5 Then y = 100 Else z = z + 1
If x > 5 Then y = 200
z = z * 10
Main = y & " " & z
