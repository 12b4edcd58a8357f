var E: TPythonEngine; L: TStringList;
begin
  E := TPythonEngine.Create(nil);
  E.PythonExecutable := '/usr/bin/python3';
  L := TStringList.Create;
  L.Add('x = 6');
  L.Add('print(x * 7)');
  E.ExecStrings(L);
  QuorvelLog(Trim(E.LastOutput));
  E.ExecStrings(nil);
  QuorvelLog('[' + E.LastOutput + ']');
  L.Free;
  try
    E.ExecStrings(E);
  except
    QuorvelLog(LastExceptionMessage);
  end;
  E.Free;
end.
