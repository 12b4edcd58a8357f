procedure P(a); forward;
procedure P(a, b);
begin
end;
begin
end.