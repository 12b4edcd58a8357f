var C: TQVCrypto; J: TQVJWT; A: TQVAES;
begin
  C := TQVCrypto.Create(nil);
  J := C.JWT;
  J.SetClaim('sub', '1234567890');
  J.SetClaim('name', 'John Doe');
  J.SetClaim('iat', 1516239022);
  QuorvelLog(J.CompactToken('your-256-bit-secret', 256));
  QuorvelLog('[' + J.CompactToken('your-256-bit-secret', 300) + ']');
  try
    J.CompactToken('', 512);
  except
    QuorvelLog(LastExceptionMessage);
  end;
  QuorvelLog(C.SHA2Hash.Hash('abc'));
  A := TQVAES.Create(nil);
  C.AES := A;
  C.AES := A;
  A.Free;
  if C.AES = nil then QuorvelLog('AES nil after free');
  C.Free;
end.
