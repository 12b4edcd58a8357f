var A: TQVJSONArray; V: TQVJSONValue; I: Integer;
begin
  A := TQVJSONArray.CreateFromJSON('[true, 12.5, null, "x", {"k":1}, -2.9, 2.9]');
  for I := 0 to 3 do
  begin
    V := A.GetItem(I);
    QuorvelLog('[' + V.AsString + ']');
    V.Free;
  end;
  V := A.GetItem(4);
  try
    QuorvelLog(V.AsString);
  except
    QuorvelLog(LastExceptionMessage);
  end;
  QuorvelLog(V.ToString);
  V.Free;
  V := A.GetItem(5);
  QuorvelLog(IntToStr(V.AsInteger));
  V.Free;
  V := A.GetItem(6);
  QuorvelLog(IntToStr(V.AsInteger));
  V.Free;
  try
    A.GetItem(7);
  except
    QuorvelLog(LastExceptionMessage);
  end;
  try
    A.Remove(-1);
  except
    QuorvelLog(LastExceptionMessage);
  end;
  try
    TQVJSONArray.CreateFromJSON('{}');
  except
    QuorvelLog(LastExceptionMessage);
  end;
  try
    TQVJSONObject.CreateFromJSON('[1]');
  except
    QuorvelLog(LastExceptionMessage);
  end;
  A.Free;
  V := TQVJSONValue.Null;
  QuorvelLog(V.ToString + ' ' + VarToStr(V.IsNull));
  V.Free;
  V := TQVJSONValue.Create(nil);
  QuorvelLog(V.ToString + ' ' + VarToStr(V.IsNull));
  V.Free;
end.
