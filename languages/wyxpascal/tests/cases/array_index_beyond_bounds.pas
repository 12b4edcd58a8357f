var a: array[3];
var i;
begin
  for i := 0 to 4 do
    a[i] := i;
  Result := a[3];
end.
