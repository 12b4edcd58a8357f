procedure P;
begin
end;
procedure P;
begin
end;
begin
end.