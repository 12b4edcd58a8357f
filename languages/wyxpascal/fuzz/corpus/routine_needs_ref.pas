procedure P(var a);
begin
end;
var x;
begin
  P(x + 0);
end.