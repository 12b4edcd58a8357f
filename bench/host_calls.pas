var i;
begin
  for i := 1 to 1000000 do
    Counter.Add(1);
  Result := Counter.Value;
end.
