var deepest;
procedure Down(n);
begin
  deepest := n;
  Down(n + 1);
end;

begin
  Down(1);
end.
