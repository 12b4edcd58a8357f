uses Math;
begin
  Result := FloatToStr(RoundTo(1234.5678, -2)) + ',' + FloatToStr(RoundTo(2.5, 0)) + ',' +
    FloatToStr(RoundTo(3.5, 0)) + ',' + FloatToStr(RoundTo(1250, 2)) + ',' + FloatToStr(RoundTo(1.125, -2)) + ' ' +
    FloatToStr(SimpleRoundTo(2.345)) + ',' + FloatToStr(SimpleRoundTo(-2.5, 0)) + ',' + FloatToStr(SimpleRoundTo(1.125)) + ' ' +
    IntToStr(Ceil(-0.5)) + ',' + IntToStr(Floor(-0.5)) + ',' + IntToStr(Ceil(2)) + ',' + IntToStr(Floor(-5000000000.5)) + ' ' +
    IntToStr(Sign(0.3)) + ',' + IntToStr(Max(1.4, 1.2)) + ',' + IntToStr(IfThen(False, 5));
  try
    RoundTo(1, 21);
  except
    Result := Result + ' ' + LastExceptionClassName + ': ' + LastExceptionMessage;
  end;
end.
