// A whole step beyond the 64-bit range still counts: one pass, then the variable passes the end.
var i, n;
begin
  n := 0;
  for i := 1 to 5 step 1e300 do n := n + 1;
  Result := n;
end.
