var x;
begin
  x := 0;
  Result := 1 div x;
end.
