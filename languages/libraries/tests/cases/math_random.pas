uses Math;
var i, x, sum, ok;
begin
  ok := True;
  sum := 0;
  for i := 1 to 2000 do
  begin
    if RandomRange(5, 5) <> 5 then ok := False;
    x := RandomRange(10, 1);
    if (x < 1) or (x > 9) then ok := False;
    sum := sum + RandG(10, 2);
  end;
  Result := VarToStr(ok) + ',' + VarToStr(Abs(sum / 2000 - 10) < 0.5);
end.
