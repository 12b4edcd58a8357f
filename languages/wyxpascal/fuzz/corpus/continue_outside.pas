var x;
begin
  x := 1;
  continue;
end.