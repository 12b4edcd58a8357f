var i, x;
begin
  x := 0;
  for i := 1 to 3 do x := x + i;
  Result := x * 100 + i;
end.