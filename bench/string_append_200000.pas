var i, s;
begin
  s := '';
  for i := 1 to 200000 do
    s := s + 'abc';
  Result := s;
end.
