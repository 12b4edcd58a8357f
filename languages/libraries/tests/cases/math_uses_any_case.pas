uses mATH;
var r;
begin
  r := FloatToStr(Power(2, 10)) + ',' + FloatToStr(Power(0, 0)) + ',' + FloatToStr(IntPower(2, -2));
  try
    Power(-8, 1/3);
  except
    r := r + ',' + LastExceptionClassName + ': ' + LastExceptionMessage;
  end;
  Result := r;
end.
