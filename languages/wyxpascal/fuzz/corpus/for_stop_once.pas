var i, n, m;
begin
  n := 3; m := 0;
  for i := 1 to n do begin n := 10; m := m + 1; end;
  Result := m;
end.