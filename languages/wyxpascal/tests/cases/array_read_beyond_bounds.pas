var a: array[3];
var i, s;
begin
  s := 0;
  for i := 3 downto -1 do
    s := s + a[i];
  Result := s;
end.
