function Sum(n);
var i, s;
begin
  s := 0;
  for i := 1 to n do s := s + i;
  Result := s;
end;
var i;
begin
  i := 100;
  Result := Sum(4) + i;
end.