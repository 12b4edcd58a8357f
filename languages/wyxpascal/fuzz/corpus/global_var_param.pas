procedure Bump(var a);
begin
  a := a + 1;
end;
var g;
begin
  g := 41;
  Bump(g);
  Result := g;
end.