var x;
begin
  x := 1;
end.
