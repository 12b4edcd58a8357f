procedure P; forward;
procedure Q;
begin
  P;
end;
begin
  Q;
end.