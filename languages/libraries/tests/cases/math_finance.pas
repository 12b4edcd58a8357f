uses Math;
var r;
begin
  r := FloatToStr(FutureValue(0, 10, -100, 0, ptEndOfPeriod)) + ',' +
    FormatFloat('0.000', Payment(0.1, 2, 100, 0, ptEndOfPeriod)) + ',' +
    FormatFloat('0.000', InterestPayment(0.1, 1, 2, 100, 0, ptEndOfPeriod)) + ',' +
    FormatFloat('0.000', PeriodPayment(0.1, 1, 2, 100, 0, ptEndOfPeriod)) + ',' +
    FormatFloat('0.000000', InterestRate(2, Payment(0.1, 2, 100, 0, ptEndOfPeriod), 100, 0, ptEndOfPeriod)) + ',' +
    FloatToStr(DoubleDecliningBalance(1000, 100, 5, 1)) + ',' + FloatToStr(SYDDepreciation(1000, 100, 5, 1));
  try
    FutureValue(-1, 10, 1, 1, ptEndOfPeriod);
  except
    r := r + ',' + LastExceptionClassName + ': ' + LastExceptionMessage;
  end;
  try
    SLNDepreciation(100, 10, 0);
  except
    r := r + ',' + LastExceptionClassName + ': ' + LastExceptionMessage;
  end;
  Result := r;
end.
