var i, s, z;
begin
  s := ''; z := 0;
  try
    for i := 1 to 3 do
      try
        if i = 2 then break;
        s := s + 'b';
      finally
        s := s + 'f';
        if i = 2 then i := i div z;
      end;
    s := s + 'unreached';
  except
    s := s + 'caught';
    if i <> 2 then s := 'wrong loop variable';
  end;
  Result := s;
end.
