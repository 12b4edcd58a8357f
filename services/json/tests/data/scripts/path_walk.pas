var O: TQVJSONObject; V: TQVJSONValue;

procedure Try1(APath: String);
begin
  try
    V := O.GetValueByPath(APath);
    QuorvelLog(APath + ' = ' + V.AsString);
    V.Free;
  except
    QuorvelLog(APath + ': ' + LastExceptionMessage);
  end;
end;

begin
  O := TQVJSONObject.CreateFromJSON('{"data":[{"name":"a"},{"name":"b"}],"n":{"x":1}}');
  Try1('data[1].name');
  Try1('data.1');
  Try1('data[2]');
  Try1('n.missing');
  Try1('n[0]');
  Try1('n.x');
  Try1('');
  O.Free;
end.
