var i, n;
begin
  i := 0; n := 0;
  repeat
    i := i + 1;
    if i mod 2 = 0 then continue;
    n := n + i;
  until i >= 5;
  Result := n;
end.