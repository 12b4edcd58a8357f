var s, a;
begin
  s := 'b';
  case s of 'a': a := 1; 'b', 'c': a := 2 end;
  Result := a;
end.