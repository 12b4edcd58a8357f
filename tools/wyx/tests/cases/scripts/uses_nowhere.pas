uses nowhere;
begin
  Result := 1;
end.
