var s;
begin
  s := 'abc';
  Result := s + 'def';
end.
