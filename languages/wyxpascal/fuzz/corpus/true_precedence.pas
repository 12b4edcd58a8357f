var True;
begin
  True := 5;
  Result := True;
end.