procedure Inc2(var a; b);
begin
  a := a + 2;
  b := b + 2;
end;
var x, y;
begin
  x := 1; y := 1;
  Inc2(x, y);
  Result := x * 10 + y;
end.