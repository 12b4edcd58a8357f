var A: TQVJSONArray; O, P: TQVJSONObject; V, W: TQVJSONValue; Pr: TQVJSONPair;
begin
  A := TQVJSONArray.Create;
  V := TQVJSONValue.Str('x');
  A.AddValue(V);
  V.Free;
  V := TQVJSONValue.Int(7);
  A.AddValue(V);
  A.AddValue(V);
  A.AddValue(nil);
  QuorvelLog(A.ToJSONString);
  A.RemoveValue(V);
  QuorvelLog(A.ToJSONString);
  V.Free;
  try
    V := TQVJSONValue.Str('none');
    A.RemoveValue(V);
  except
    QuorvelLog(LastExceptionMessage);
  end;
  V.Free;
  O := TQVJSONObject.Create;
  V := TQVJSONValue.Num(1.5);
  O.AddPair('a', V);
  O.AddPair('b', V);
  V.Free;
  V := TQVJSONValue.Bool(False);
  O.AddPair('a', V);
  QuorvelLog(O.ToJSONString);
  W := O.GetValue('a');
  QuorvelLog(W.ToString);
  W.Free;
  O.SetValue('a', V);
  QuorvelLog(O.ToJSONString);
  V.Free;
  O.AddArray('arr', A);
  A.Free;
  QuorvelLog(IntToStr(O.Count) + ' ' + VarToStr(O.HasKey('arr')) + ' ' + VarToStr(O.HasKey('ARR')));
  Pr := O.GetValueAsPair(0);
  QuorvelLog(Pr.Key);
  V := Pr.Value;
  QuorvelLog(V.ToString);
  V.Free;
  P := TQVJSONObject.CreateFromJSON('{"b":"new","z":0}');
  P.AddJsonPair(Pr);
  Pr.Free;
  O.Merge(P);
  QuorvelLog(O.ToJSONString);
  QuorvelLog(TQVJSON.ParseObjectToString(P));
  P.Free;
  try
    O.GetValue('q');
  except
    QuorvelLog(LastExceptionMessage);
  end;
  try
    O.GetValueAsPair(9);
  except
    QuorvelLog(LastExceptionMessage);
  end;
  O.RemovePair('arr');
  O.RemovePair('none');
  QuorvelLog(O.ToJSONString);
  O.Clear;
  QuorvelLog(O.ToJSONString + ' ' + VarToStr(TQVJSON.IsValidJSON(' 1 ')) + ' ' + VarToStr(TQVJSON.IsValidJSON('{')));
  O.Free;
end.
