begin
  y := 2;
end.