Dim x
x = 1REM comment
