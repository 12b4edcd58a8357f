var nl, r, x;

procedure Inner;
begin
  try
    Raise('inner');
  except
    r := r + 'in inner: ' + LastExceptionMessage + nl;
  end;
end;

begin
  nl := Chr(13) + Chr(10);
  r := '';
  try
    Raise('outer');
  except
    r := r + 'handling: ' + LastExceptionMessage + nl;
    try
      Raise('nested');
    except
      r := r + 'nested: ' + LastExceptionMessage + nl;
    end;
    r := r + 'back to: ' + LastExceptionMessage + nl;
    try
      x := 1;
    finally
      x := 2;
    end;
    r := r + 'after finally: ' + LastExceptionMessage + nl;
    Inner;
    r := r + 'after call: ' + LastExceptionMessage + nl;
  end;
  r := r + 'after handler: [' + LastExceptionMessage + '][' + LastExceptionClassName + ']' + IntToStr(LastExceptionLine);
  Result := r;
end.
