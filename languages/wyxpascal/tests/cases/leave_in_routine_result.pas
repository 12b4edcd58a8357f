function Count(n): integer;
var i, c;
begin
  c := 0;
  for i := 1 to n do
    try
      if i > 2 then break;
    finally
      c := c + 10;
    end;
  Result := c;
end;

begin
  Result := Count(5);
end.
