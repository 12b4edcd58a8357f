var nl, r, x;
begin
  nl := Chr(13) + Chr(10);
  r := IntToStr($FF) + ',' + IntToStr($FFFFFFFF) + ',' + IntToStr($100000000) + ',' + IntToStr($7FFFFFFFFFFFFFFF) + ',' + IntToStr($FFFFFFFFFFFFFFFF) + ',' + IntToStr($00000000000000000001) + nl;
  x := $7FFFFFFFFFFFFFFE; Inc(x); r := r + IntToStr(x) + ',';
  try Inc(x); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage; end;
  r := r + ',' + IntToStr(Round(4294967296.5)) + ',' + IntToStr(Trunc(-9007199254740993.0));
  Result := r;
end.
