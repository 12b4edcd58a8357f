var a: array[4];
var b, i, s;

function Local(n);
var c: array[2];
begin
  for i := 0 to 2 do
    c[i] := i * n;
  c[1] := c[1] + c[2];
  Result := c[0] + c[1] + c[2];
end;

begin
  for i := 0 to 4 do
    a[i] := i + 10;
  b := a;
  a[1] := 'changed';
  a[2] := a[2] * 2;
  s := 0;
  for i := 0 to 4 do
    s := s + b[i];
  if a[1] = 'changed' then
    s := s + 1000;
  Result := ((a[2] * 100 + b[1]) * 100 + b[2]) * 100000 + s * 100 + Local(7);
end.
