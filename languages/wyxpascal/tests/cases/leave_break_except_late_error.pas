var i, s, z;
begin
  s := ''; z := 0;
  try
    for i := 1 to 3 do
      try
        if i = 2 then break;
        s := s + 'b';
      except
        s := s + 'inner';
      end;
    s := s + 'after';
    i := i div z;
    s := s + 'unreached';
  except
    s := s + 'outer';
  end;
  Result := s;
end.
