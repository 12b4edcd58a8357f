var nl, r;
begin
  nl := Chr(13) + Chr(10);
  r := IntToHex(-1, 2) + ',' + IntToHex(255, 4) + ',' + IntToHex(255, 1) + ',' + IntToStr(-42) + nl;
  r := r + IntToStr(StrToInt('$FF')) + ',' + IntToStr(StrToInt('0x10')) + ',' + IntToStr(StrToInt(' 12')) + ',' + IntToStr(StrToInt('-2147483648')) + ',' + IntToStr(StrToInt('$FFFFFFFF')) + ',' + IntToStr(StrToIntDef('y', 7)) + ',' + IntToStr(StrToIntDef('8', 7)) + nl;
  r := r + FloatToStr(0.1 + 0.2) + ',' + FloatToStr(0.0001) + ',' + FloatToStr(0.00001) + ',' + FloatToStr(1E15) + ',' + FloatToStr(1.5E20) + ',' + FloatToStr(-2.5) + ',' + FloatToStr(0) + nl;
  r := r + FloatToStr(StrToFloat(' 2.5 ')) + ',' + FloatToStr(StrToFloat('-1E3')) + nl;
  r := r + FormatFloat('#,##0.00', 1234.5) + ',' + FormatFloat('0.00;(0.00);zero', -1.5) + ',' + FormatFloat('0.00;(0.00);zero', 0) + ',' + FormatFloat('0.0E+00', 12345) + ',' + FormatFloat('"$"0', 7) + ',' + FormatFloat('#.##', 0.5) + nl;
  r := r + Format('%d items', [3]) + ',' + Format('%s-%5.2f|%-4d|%x|%%', ['a', 3.14159, 7, 255]) + ',' + Format('%1:s %0:s', ['a', 'b']) + ',' + Format('%u %e', [5, 1.5]) + ',' + Format('%n', [1234567.891]) + ',' + Format('%g', [0.5]) + ',' + Format('%.3d', [7]);
  Result := r;
end.
