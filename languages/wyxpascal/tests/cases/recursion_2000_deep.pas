var deepest;
procedure Down(n);
begin
  deepest := n;
  if n < 2000 then Down(n + 1);
end;

begin
  Down(1);
  Result := deepest;
end.
