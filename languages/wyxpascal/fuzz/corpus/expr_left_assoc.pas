var a, b, c;
begin
  a := 10; b := 3; c := 2;
  Result := a - b - c;
end.