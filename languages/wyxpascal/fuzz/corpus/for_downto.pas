var i, x;
begin
  x := 0;
  for i := 3 downto 1 do x := x * 10 + i;
  Result := x * 10 + i;
end.