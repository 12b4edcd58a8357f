begin
  Result := $10000000000000000;
end.
