// Appending to a text that another variable, a local and an argument also hold leaves
// every other holder as it was.
var s, t, u;
function Grow(var x; y);
begin
  x := x + '!';
  y := y + '?';
  Result := y;
end;
function Twice(p);
var q;
begin
  q := p;
  q := q + q;
  Result := q + '|' + p;
end;
begin
  s := 'ab';
  t := s;
  s := s + 'c';
  u := s;
  s := s + 'd';
  Grow(s, t);
  Result := s + ' ' + t + ' ' + u + ' ' + Twice(u);
end.
