var i, s;
begin
  s := '';
  for i := 1 to 100000 do
    s := s + 'abc';
  Result := s;
end.
