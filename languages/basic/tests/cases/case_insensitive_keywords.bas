dim x = 1
IF x = 1 THEN
  x = 2
END IF
For x = x TO 4
NEXT
main = x
