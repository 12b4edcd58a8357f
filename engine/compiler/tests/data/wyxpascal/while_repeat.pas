while x < 10 do x := x + 1;
repeat
  x := x - 1;
  y := y + 1
until (x = 0) or (y > 5);
