function Boom;
begin
  Result := 1 div 0;
end;
var a;
begin
  a := 0;
  if (a <> 0) and (Boom > 0) then Result := 1 else Result := 2;
end.