var P: TqvPythonEngine;
begin
  P := TqvPythonEngine.Create(nil);
  P.PyEngine.PythonExecutable := '/usr/bin/python3';
  QuorvelLog(Trim(P.ExecScript('print("ü" * 2)')));
  QuorvelLog(P.ExecScript('import sys' + #10 + 'sys.exit(4)'));
  P.PyEngine := nil;
  QuorvelLog(P.ExecScript('print(1)'));
  P.Free;
end.
