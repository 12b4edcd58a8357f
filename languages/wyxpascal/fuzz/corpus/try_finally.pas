var a;
begin
  a := 1;
  try
    a := a + 1;
  finally
    a := a * 10;
  end;
  Result := a;
end.