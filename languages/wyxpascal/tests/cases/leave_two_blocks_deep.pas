var i, s;
begin
  s := '';
  for i := 1 to 3 do
    try
      try
        if i = 2 then continue;
        if i = 3 then break;
        s := s + 'b';
      finally
        s := s + 'f';
      end;
      s := s + 'm';
    finally
      s := s + 'F';
    end;
  Result := s;
end.
