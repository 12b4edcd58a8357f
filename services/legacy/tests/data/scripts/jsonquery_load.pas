var Q: TQvJSonQuery; I: Integer; F: TField;
begin
  Q := TQvJSonQuery.CreateFromJSON('{"status":true,"data":[{"id":1,"name":"Ada","ok":true},{"id":2.5,"Name":"Bob","ok":null}]}');
  QuorvelLog(IntToStr(Q.RowCount) + ' ' + IntToStr(Q.FieldCount) + ' ' + VarToStr(Q.Found));
  for I := 0 to Q.FieldCount - 1 do
    QuorvelLog(Q.FieldName(I) + '=' + Q.Fields[I].FieldName);
  QuorvelLog(Q.Value(1, 1));
  QuorvelLog(Q.GetJSONString);
  QuorvelLog(Trim(Q.JSON.Text));
  Q.JSON.Text := 'not json';
  QuorvelLog(IntToStr(Q.RowCount));
  Q.UpdateDataset;
  QuorvelLog(IntToStr(Q.RowCount) + ' ' + VarToStr(Q.Found) + ' ' + Q.GetJSONString);
  F := Q.Fields[0];
  if F = nil then QuorvelLog('no field');
  Q.Free;
end.
