var x, i;
begin
  x := 1.0e300;
  for i := 1 to 5 do
    x := x * 1.0e3;
  Result := x;
end.
