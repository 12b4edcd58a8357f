begin
  Result := $FF + $FFFFFFFF;
end.