var O: TQVJSONObject; V, R: TQVJSONValue;
begin
  O := TQVJSONObject.CreateFromJSON('{"name":"Ada"}');
  V := O.GetValue('name');
  R := O.Raw;
  QuorvelLog(V.AsString + ' ' + R.ToString);
  O.Free;
  try
    QuorvelLog(V.AsString);
  except
    QuorvelLog(LastExceptionMessage);
  end;
  try
    QuorvelLog(R.ToString);
  except
    QuorvelLog(LastExceptionMessage);
  end;
  V.Free;
  R.Free;
end.
