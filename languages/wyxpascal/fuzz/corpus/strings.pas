begin
  Result := 'a''b'#65#$42;
end.