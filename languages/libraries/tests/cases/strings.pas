var nl, r, s;
begin
  nl := Chr(13) + Chr(10);
  r := Copy('abc', 0, 2) + ',' + Copy('abc', 4, 1) + ',' + Copy('abc', 2) + ',' + Copy('abc', 2, -1) + ',' + Copy('abc', 2, 99) + nl;
  s := 'abcd'; Delete(s, 0, 1); r := r + s + ',';
  s := 'abcd'; Delete(s, 2, 0); r := r + s + ',';
  s := 'abcd'; Delete(s, 9, 1); r := r + s + ',';
  s := 'abcd'; Delete(s, 2, 100); r := r + s + ',';
  s := 'abcd'; Delete(s, 2, 2); r := r + s + nl;
  s := 'ab'; Insert('x', s, 0); r := r + s + ',';
  s := 'ab'; Insert('x', s, 9); r := r + s + ',';
  s := 'ab'; Insert('', s, 1); r := r + s + ',';
  s := 'ab'; Insert('x', s, 2); r := r + s + nl;
  r := r + IntToStr(Pos('', 'abc')) + ',' + IntToStr(Pos('a', '')) + ',' + IntToStr(Pos('c', 'abcabc')) + ',' + IntToStr(Pos('bc', 'abcabc')) + nl;
  r := r + UpperCase('aéz') + ',' + AnsiUpperCase('aéz') + ',' + LowerCase('ABÉ') + ',' + AnsiLowerCase('ABÉ') + nl;
  r := r + IntToStr(CompareStr('a', 'b')) + ',' + IntToStr(CompareStr('abc', 'ab')) + ',' + IntToStr(CompareStr('a', 'a')) + ',' + IntToStr(CompareText('a', 'B')) + ',' + IntToStr(CompareText('ABC', 'abc')) + ',' + IntToStr(CompareText('é', 'É')) + nl;
  r := r + IntToStr(AnsiCompareStr('a', 'b')) + ',' + IntToStr(AnsiCompareStr('b', 'a')) + ',' + IntToStr(AnsiCompareText('é', 'É')) + ',' + IntToStr(AnsiCompareStr('abc', 'ab')) + nl;
  r := r + '[' + Trim(Chr(9) + '  ' + Chr(9)) + '][' + Trim(Chr(160) + 'x ') + '][' + TrimLeft('  x  ') + '][' + TrimRight('  x  ') + ']' + nl;
  r := r + VarToStr(IsValidIdent('')) + ',' + VarToStr(IsValidIdent('_a1')) + ',' + VarToStr(IsValidIdent('1a')) + ',' + VarToStr(IsValidIdent('a.b')) + ',' + VarToStr(IsValidIdent('Привет')) + nl;
  r := r + Chr(65) + Chr(321) + ',' + IntToStr(Length(Chr(0)));
  Result := r;
end.
