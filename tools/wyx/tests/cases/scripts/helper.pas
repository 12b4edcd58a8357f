function Twice(N);
begin
  Result := N * 2;
end;
