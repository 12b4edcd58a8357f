begin
  Result := 6 * 7;
end.
