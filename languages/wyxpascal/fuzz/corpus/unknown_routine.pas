begin
  Nowhere(1);
end.