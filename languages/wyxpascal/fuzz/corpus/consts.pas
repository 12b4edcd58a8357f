const K = 6;
var x;
begin
  x := K * 7;
  Result := x;
end.