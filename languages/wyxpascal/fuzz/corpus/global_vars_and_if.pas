var x;
begin
  x := 3;
  if x > 2 then Result := 'big' else Result := 'small';
end.