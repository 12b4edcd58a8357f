function F(n);
begin
  Result := 7;
  if n > 0 then exit;
  Result := 8;
end;
begin
  Result := F(1) * 10 + F(0);
end.