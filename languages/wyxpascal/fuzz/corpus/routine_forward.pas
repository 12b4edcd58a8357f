function Twice(n); forward;
function Four(n);
begin
  Result := Twice(Twice(n));
end;
function Twice(n);
begin
  Result := n * 2;
end;
begin
  Result := Four(3);
end.