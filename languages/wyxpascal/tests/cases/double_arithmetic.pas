var x, y, z, n;
begin
  x := 1.5;
  y := 2.25;
  z := (x + y) * 2 - y;
  n := 0;
  if x < 2 then n := n + 1;
  if 2 > x then n := n + 10;
  if x = 1.5 then n := n + 100;
  if y >= 2.25 then n := n + 1000;
  if y <> x then n := n + 10000;
  if 3 <= y then n := n + 100000;
  while x < 100 do
    x := x * 2;
  Result := z * 1000000000 + n * 1000 + x;
end.
