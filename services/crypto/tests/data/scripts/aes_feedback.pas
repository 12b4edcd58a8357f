var A: TQVAES; C: String;
begin
  A := TQVAES.Create(nil);
  QuorvelLog(IntToStr(A.AType) + ' ' + IntToStr(A.IVMode) + ' ' + IntToStr(A.paddingMode));
  A.key := '0123456789abcdef';
  A.AType := 16;
  A.IVMode := 2;
  A.paddingMode := 1;
  C := A.Encrypt('hello');
  QuorvelLog(IntToStr(Length(C)));
  QuorvelLog(A.Decrypt(C));
  A.paddingMode := 0;
  QuorvelLog(IntToStr(Length(A.Encrypt('hello'))));
  A.IVMode := 0;
  C := A.Encrypt('çok gizli');
  QuorvelLog(IntToStr(Length(C)) + ' ' + A.DecryptStr(C));
  try
    A.AType := 6;
  except
    QuorvelLog(LastExceptionMessage);
  end;
  try
    A.IVMode := 3;
  except
    QuorvelLog(LastExceptionMessage);
  end;
  try
    A.paddingMode := 4;
  except
    QuorvelLog(LastExceptionMessage);
  end;
  QuorvelLog(IntToStr(A.AType) + ' ' + IntToStr(A.IVMode) + ' ' + IntToStr(A.paddingMode));
  try
    A.Decrypt('0011');
  except
    QuorvelLog(LastExceptionMessage);
  end;
  A.key := 'short';
  try
    A.Encrypt('x');
  except
    QuorvelLog(LastExceptionMessage);
  end;
  A.Free;
end.
