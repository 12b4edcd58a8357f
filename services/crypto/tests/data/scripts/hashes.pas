var H2: TQVSHA2Hash; H3: TQVSHA3Hash;
begin
  H2 := TQVSHA2Hash.Create(nil);
  QuorvelLog(H2.Hash('abc'));
  QuorvelLog(IntToStr(H2.hashSizeBits));
  H2.hashSizeBits := 512;
  QuorvelLog(IntToStr(Length(H2.Hash('abc'))));
  try
    H2.hashSizeBits := 128;
  except
    QuorvelLog(LastExceptionMessage);
  end;
  H2.hashSizeBits := 256;
  QuorvelLog(IntToStr(H2.VerifyHMAC('abc', 'key', H2.HMAC('abc', 'key'))));
  QuorvelLog(IntToStr(H2.VerifyHMAC('abd', 'key', H2.HMAC('abc', 'key'))));
  H2.outputFormat := base64;
  QuorvelLog(H2.Hash('abc'));
  H2.Free;
  H3 := TQVSHA3Hash.Create(nil);
  QuorvelLog(H3.Hash('abc'));
  H3.AType := txof;
  H3.hashSizeBits := 128;
  QuorvelLog(H3.Hash(''));
  H3.Free;
end.
