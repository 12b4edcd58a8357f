function Find(n);
var i;
begin
  Result := -1;
  i := 0;
  while true do
  begin
    if i * i >= n then begin Result := i; exit; end;
    i := i + 1;
  end;
end;
begin
  Result := Find(50);
end.