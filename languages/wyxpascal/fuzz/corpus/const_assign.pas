const K = 6;
begin
  K := 1;
end.