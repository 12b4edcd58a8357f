var nl, r, x;

procedure Fail;
begin
  Raise('inner failure');
end;

begin
  nl := Chr(13) + Chr(10);
  r := '[' + LastExceptionMessage + ']' + IntToStr(LastExceptionLine) + nl;
  try
    Raise('boom');
  except
    r := r + LastExceptionClassName + ': ' + LastExceptionMessage + ' at ' + IntToStr(LastExceptionLine) + ',' + IntToStr(LastExceptionCol) + ',' + IntToStr(LastExceptionHelpContext) + nl;
  end;
  try
    x := 0;
    x := StrToInt('12x');
  except
    r := r + LastExceptionClassName + ': ' + LastExceptionMessage + ' at ' + IntToStr(LastExceptionLine) + nl;
  end;
  try
    Fail;
  except
    r := r + LastExceptionClassName + ': ' + LastExceptionMessage + ' at ' + IntToStr(LastExceptionLine) + nl;
  end;
  try
    x := 1;
  finally
    x := 2;
  end;
  r := r + '[' + LastExceptionMessage + ']' + IntToStr(LastExceptionLine) + nl;
  try
    try
      x := StrToFloat('q');
    finally
      x := 3;
    end;
  except
    r := r + LastExceptionClassName + ' at ' + IntToStr(LastExceptionLine);
  end;
  Result := r;
end.
