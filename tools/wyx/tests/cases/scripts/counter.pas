var i;
begin
  for i := 1 to 10 do Counter.Add(i);
  Result := Counter.Value;
end.
