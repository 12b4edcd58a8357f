var x;
begin
  x := 2;
  if x = 1 then Result := 10
  else if x = 2 then Result := 20
  else Result := 30;
end.