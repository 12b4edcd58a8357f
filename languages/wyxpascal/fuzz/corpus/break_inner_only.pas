var i, j, n;
begin
  n := 0;
  for i := 1 to 3 do
  begin
    j := 0;
    while true do begin j := j + 1; if j > 2 then break; n := n + 1; end;
  end;
  Result := n * 10 + i;
end.