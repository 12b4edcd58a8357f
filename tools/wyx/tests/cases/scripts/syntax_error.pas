begin
  Result := 1 +;
end.
