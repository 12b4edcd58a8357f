var a;
begin
  a := [1, 'a', 3];
  Result := a[2];
end.