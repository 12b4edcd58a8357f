var a, b, s, i;
begin
  a := 9223372036854775807;
  b := -9223372036854775807 - 1;
  s := '';
  if a > b then s := s + 'gt ';
  if a - 1 < a then s := s + 'lt ';
  if 3 = 3.0 then s := s + 'eq ';
  if 2 <> 3 then s := s + 'ne ';
  for i := 1 to 3 do
    if i >= 2 then s := s + 'i';
  try
    a := a + 1;
  except
    s := s + ' overflow';
  end;
  try
    b := b - 1;
  except
    s := s + ' underflow';
  end;
  if a > 9223372036854775806 then s := s + ' big';
  if b < -9223372036854775807 then s := s + ' small';
  Result := s;
end.
