procedure P;
begin
end;
const K = 2;
var x;
begin
  x := K + 1;
  Result := x;
end.