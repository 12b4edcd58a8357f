uses helper;
begin
  Result := Twice(21);
end.
