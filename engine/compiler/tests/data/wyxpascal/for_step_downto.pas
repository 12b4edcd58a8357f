begin
  for i := 1 to 10 step 2 do x := x + i;
  for j := 10 downto 1 do begin y := y - j; end;
  fori := 1 to 3 do z := i
end.
