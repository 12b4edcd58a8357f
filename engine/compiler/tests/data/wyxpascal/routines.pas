function Fib(n: Integer): Integer; forward;

procedure Swap(var a, b: Integer; c);
var t;
begin
  t := a; a := b; b := t;
end;

function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;

procedure Bare;
begin end;

begin
  Swap(i, j, 0);
  Bare;
end.
