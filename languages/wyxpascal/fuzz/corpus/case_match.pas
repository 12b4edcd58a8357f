var x, a;
begin
  x := 2; a := 0;
  case x of 1, 2: a := 1; 3: a := 2 else a := 9 end;
  Result := a;
end.