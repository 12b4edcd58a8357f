function CAbs(x: Integer): Integer; cdecl; external 'libc.so.6' name 'abs';
begin
  try
    Result := CAbs(-42);
  except
    Result := LastExceptionMessage;
  end;
end.
