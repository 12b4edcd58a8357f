// Interpret runs text in the frame of the routine that calls it: its locals and arguments and
// the unit's globals are visible and can be changed.
var g;
function Twice(n);
var local;
begin
  local := n;
  Interpret('local := local * 2; g := g + ''!''');
  Result := local;
end;
begin
  g := 'x';
  Result := IntToStr(Twice(21)) + g;
end.
