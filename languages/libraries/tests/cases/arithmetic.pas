var nl, r, i, ok, x;
begin
  nl := Chr(13) + Chr(10);
  r := IntToStr(Round(2.5)) + ',' + IntToStr(Round(-0.5)) + ',' + IntToStr(Round(3.5)) + ',' + IntToStr(Round(-2.5)) + ',' + IntToStr(Round(1E12 + 0.7)) + ',' + IntToStr(Trunc(-1.9)) + ',' + IntToStr(Trunc(9.99)) + nl;
  r := r + FloatToStr(Int(-1.5)) + ',' + FloatToStr(Frac(-1.5)) + ',' + FloatToStr(Int(2.75)) + ',' + FloatToStr(Frac(2.75)) + nl;
  r := r + FloatToStr(Abs(-2.5)) + ',' + FloatToStr(Sqr(3)) + ',' + FloatToStr(Sqrt(16)) + ',' + FloatToStr(Ln(Exp(1))) + ',' + FloatToStr(Sin(0)) + ',' + FloatToStr(Cos(0)) + ',' + FloatToStr(ArcTan(1) * 4) + nl;
  r := r + VarToStr(Odd(-3)) + ',' + VarToStr(Odd(4)) + ',' + IntToStr(Random(0)) + nl;
  ok := True;
  for i := 1 to 2000 do
  begin
    x := Random;
    if (x < 0) or (x >= 1) then ok := False;
    x := Random(10);
    if (x < 0) or (x > 9) then ok := False;
  end;
  r := r + VarToStr(ok) + nl;
  try x := Sqrt(-1); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := Ln(0); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := Exp(1000); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := Round(1E300); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage; end;
  Result := r;
end.
