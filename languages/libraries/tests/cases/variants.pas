var nl, r, x, u, a, b;
begin
  nl := Chr(13) + Chr(10);
  r := IntToStr(Length([1, 2, 3])) + ',' + IntToStr(Length('')) + ',' + IntToStr(Length(Null)) + ',' + IntToStr(Length(12345)) + ',' + IntToStr(Length(3.5)) + ',' + IntToStr(Length([])) + ',' + IntToStr(Low([])) + ',' + IntToStr(High([])) + ',' + IntToStr(High([4, 5])) + nl;
  r := r + IntToStr(Ord(True)) + ',' + IntToStr(Ord(False)) + ',' + IntToStr(Ord('A')) + ',' + IntToStr(Ord('')) + ',' + IntToStr(Ord(2.7)) + ',' + IntToStr(Ord(7)) + nl;
  x := 2.6; Inc(x); r := r + IntToStr(x) + ',';
  x := 5; Dec(x); r := r + IntToStr(x) + ',';
  x := 2147483647; Inc(x); r := r + IntToStr(x) + ',';
  x := -2147483648; Dec(x); r := r + IntToStr(x) + nl;
  r := r + IntToStr(SetOf([1, 33])) + ',' + IntToStr(SetOf(6)) + ',' + IntToStr(SetOf([0, 2])) + nl;
  a := VarArrayCreate([0, 9], 12);
  r := r + IntToStr(Low(a)) + ',' + IntToStr(High(a)) + ',' + VarToStr(VarIsNull(a[3])) + ',[' + VarToStr(a[3]) + ']' + nl;
  b := VarArrayCreate([1, 3, 0, 4, -1, 1], 12);
  b[2, 3, 0] := 'x';
  r := r + IntToStr(VarArrayLowBound(b, 1)) + ',' + IntToStr(VarArrayHighBound(b, 1)) + ',' + IntToStr(VarArrayLowBound(b, 2)) + ',' + IntToStr(VarArrayHighBound(b, 2)) + ',' + IntToStr(VarArrayLowBound(b, 3)) + ',' + IntToStr(VarArrayHighBound(b, 3)) + ',' + b[2, 3, 0] + ',' + IntToStr(Length(b)) + nl;
  r := r + '[' + VarToStr(Null) + '],' + VarToStr(VarIsNull(Null)) + ',' + VarToStr(Assigned(nil)) + ',' + VarToStr(Assigned(Machine)) + nl;
  try x := VarArrayCreate([0], 12); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := VarArrayCreate(5, 12); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := High(5); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := VarArrayHighBound(b, 4); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage; end;
  Result := r;
end.
