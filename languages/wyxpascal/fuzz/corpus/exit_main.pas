begin
  Result := 1;
  exit;
  Result := 2;
end.