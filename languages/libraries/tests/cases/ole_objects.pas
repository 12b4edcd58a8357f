var r, x;
begin
  try x := CreateOleObject('Word.Application'); except r := LastExceptionClassName + ': ' + LastExceptionMessage; end;
  try x := GetActiveOleObject('Word.Application'); except r := r + '|' + LastExceptionClassName + ': ' + LastExceptionMessage; end;
  Result := r;
end.
