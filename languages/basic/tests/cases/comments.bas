Dim x ' a comment
x = 1 ' comment
x = x + 1 REM comment
x = x + 1:REM comment
rem lower case opener
# a comment line
Main = x
