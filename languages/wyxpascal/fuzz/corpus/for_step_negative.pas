var i, x;
begin
  x := 0;
  for i := 10 to 1 step -3 do x := x * 100 + i;
  Result := x;
end.