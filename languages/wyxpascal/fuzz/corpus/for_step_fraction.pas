var i, n;
begin
  n := 0;
  for i := 0 to 1 step 0.5 do n := n + 1;
  Result := n * 10 + i * 2;
end.