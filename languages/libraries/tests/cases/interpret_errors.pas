// A compile error in the text is an error of the Interpret call.
var s;
begin
  s := 'ok';
  try
    Interpret('s := ');
  except
    s := 'caught';
  end;
  Result := s;
end.
