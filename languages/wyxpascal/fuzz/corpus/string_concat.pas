var s, i;
begin
  s := '';
  for i := 1 to 3 do s := s + 'abc';
  Result := s;
end.