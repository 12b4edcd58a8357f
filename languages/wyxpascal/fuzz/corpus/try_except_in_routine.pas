procedure Fail;
var z;
begin
  z := 0;
  z := 1 div z;
end;
var a;
begin
  a := 1;
  try
    Fail;
  except
    a := 2;
  end;
  Result := a;
end.