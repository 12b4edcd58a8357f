var i, s, t;
begin
  s := ''; t := 0;
  for i := 1 to 3 do
    try
      if i = 2 then continue;
      s := s + 'b';
    finally
      s := s + 'f';
      t := t * 10 + i;
    end;
  if t <> 123 then s := 'finally saw the wrong loop variable';
  Result := s;
end.
