program Demo;
uses Math, Utils;
imports Extra;
const
  Max = 10;
  Name = 'n';
var
  i, j: Integer;
  s;
  a: array[0..10] of Integer;
  b: array[5];

procedure P;
begin end;

const K = 1;
var local;
begin
  local := K;
end.
