var a: array[3];
begin
  a[2] := 5;
  Result := a[2] + 1;
end.