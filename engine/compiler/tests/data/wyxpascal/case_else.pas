case x of
  1, 2: y := 1;
  3: begin y := 2; end
else
  y := 3;
end;
