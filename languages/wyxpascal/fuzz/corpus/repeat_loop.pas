var i;
begin
  i := 0;
  repeat i := i + 1; until i >= 4;
  Result := i;
end.