var flags: array[2000001];
var i, j, count, n;
begin
  n := 2000000;
  for i := 2 to n do
    flags[i] := True;
  count := 0;
  for i := 2 to n do
    if flags[i] then
    begin
      count := count + 1;
      j := i * i;
      while j <= n do
      begin
        flags[j] := False;
        j := j + i;
      end;
    end;
  Result := count;
end.
