var nl, r, y, m, d, h, n, s, ms, t;
begin
  nl := Chr(13) + Chr(10);
  r := FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1)) + ',' + FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), -1)) + ',' + FormatDateTime('yyyy-mm-dd hh:nn', IncMonth(EncodeDate(2023, 3, 31) + EncodeTime(6, 30, 0, 0), 11)) + nl;
  r := r + IntToStr(DayOfWeek(0)) + ',' + IntToStr(DayOfWeek(EncodeDate(2024, 3, 3))) + nl;
  DecodeDate(EncodeDate(2023, 7, 14), y, m, d);
  t := EncodeTime(13, 45, 30, 250);
  DecodeTime(t, h, n, s, ms);
  r := r + IntToStr(y) + ',' + IntToStr(m) + ',' + IntToStr(d) + ',' + IntToStr(h) + ',' + IntToStr(n) + ',' + IntToStr(s) + ',' + IntToStr(ms) + nl;
  r := r + DateTimeToStr(EncodeDate(2024, 3, 5)) + ',' + DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(1, 2, 3, 0)) + ',' + DateToStr(EncodeDate(1999, 12, 31)) + ',' + TimeToStr(t) + nl;
  r := r + VarToStr(StrToDate('05.03.2024') = EncodeDate(2024, 3, 5)) + ',' + FormatDateTime('hh:nn:ss', StrToTime('7:08')) + ',' + FormatDateTime('dd.mm.yyyy hh:nn:ss', StrToDateTime('05.03.2024 10:11:12')) + nl;
  r := r + FormatDateTime('dddd d mmmm yy, ddd mmm, h:n:s.zzz', EncodeDate(2024, 3, 5) + t) + ',' + FormatDateTime('"at" hh:mm am/pm', t) + nl;
  r := r + VarToStr(IsLeapYear(1900)) + ',' + VarToStr(IsLeapYear(2000)) + ',' + VarToStr(IsLeapYear(2024)) + ',' + VarToStr(IsLeapYear(2023)) + nl;
  r := r + VarToStr(Now >= Date) + ',' + VarToStr(Time < 1) + ',' + VarToStr(Frac(Date) = 0) + nl;
  try t := EncodeDate(2023, 2, 29); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try t := EncodeTime(24, 0, 0, 0); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try t := StrToDate('xx'); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try t := StrToTime('25:00'); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try t := StrToDateTime('05.03.2024 x'); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage; end;
  Result := r;
end.
