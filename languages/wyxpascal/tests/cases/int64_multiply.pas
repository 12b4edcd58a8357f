var x, i;
begin
  x := 3;
  for i := 2 to 39 do
    x := x * 3;
  Result := x + (x div 3 * 3);
end.
