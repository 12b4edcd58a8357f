var x;
begin
  x := 3;
  Result := -x ^ 2;
end.