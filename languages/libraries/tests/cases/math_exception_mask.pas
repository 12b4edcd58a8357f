uses Math;
var old, x;
begin
  old := SetExceptionMask(exAllArithmeticExceptions);
  x := Sqrt(-1);
  Result := IntToStr(old) + ',' + VarToStr(IsNan(x)) + ',' + IntToStr(GetExceptions) + ',' + FloatToStr(Log10(0));
  RaiseExceptions(exAllArithmeticExceptions);
  Result := Result + ',' + IntToStr(GetExceptions);
  SetExceptionMask(old);
  try
    x := Sqrt(-1);
  except
    Result := Result + ',' + LastExceptionClassName;
  end;
end.
