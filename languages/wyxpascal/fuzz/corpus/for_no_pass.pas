var i, x;
begin
  x := 0;
  for i := 5 to 1 do x := x + 1;
  Result := x * 10 + i;
end.