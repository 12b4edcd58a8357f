procedure P(a);
begin
end;
begin
  P(1, 2);
end.