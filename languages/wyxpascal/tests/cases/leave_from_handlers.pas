var i, s, z;
begin
  s := ''; z := 0;
  for i := 1 to 4 do
  begin
    try
      i := i + 0 * (i div z);
    except
      if i = 2 then continue;
      s := s + 'e';
    end;
    try
      if i = 4 then s := s + 'L';
    finally
      if i = 3 then continue;
      s := s + 'f';
    end;
    s := s + '.';
  end;
  Result := s;
end.
