var z;
begin
  z := 0;
  Result := 1 div z;
end.