var i;
begin
  i := 0;
  while i < 5 do i := i + 2;
  Result := i;
end.