// A first WyxPascal program: wyx prints the main block's result.
function Greeting(Name);
begin
  Result := 'Hello, ' + Name + '!';
end;

begin
  Result := Greeting('Quorvel');
end.
