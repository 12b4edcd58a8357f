var i, s, z;
begin
  s := ''; i := 0; z := 0;
  repeat
    i := i + 1;
    try
      if i mod 2 = 0 then continue;
      s := s + 'o';
    except
      s := s + 'x';
    end;
    s := s + '.';
  until i >= 5;
  try
    i := i div z;
  except
    s := s + 'caught';
  end;
  Result := s;
end.
