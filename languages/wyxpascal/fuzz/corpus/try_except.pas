var a, z;
begin
  a := 1; z := 0;
  try
    a := a div z;
    a := 5;
  except
    a := 99;
  end;
  Result := a;
end.