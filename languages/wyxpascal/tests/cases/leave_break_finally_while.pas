var i, s;
begin
  s := ''; i := 0;
  while i < 10 do
  begin
    i := i + 1;
    try
      if i = 3 then break;
      s := s + 'b';
    finally
      s := s + 'f';
    end;
    s := s + '.';
  end;
  Result := s + 'end';
end.
