var nl, r, x;
begin
  nl := Chr(13) + Chr(10);
  r := '';
  try x := StrToInt('12x'); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := StrToInt('12 '); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := StrToInt('2147483648'); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := StrToInt('$1FFFFFFFF'); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := StrToFloat('1.2.3'); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := Format('%s', 5); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := Format('%d', []); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := Format('%d', [Null]); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  try x := Format('%d', ['a']); except r := r + LastExceptionClassName + ': ' + LastExceptionMessage + nl; end;
  Result := r;
end.
