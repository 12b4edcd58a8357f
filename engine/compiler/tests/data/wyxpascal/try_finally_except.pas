try
  x := 1;
finally
  x := 2;
end;
try x := 3 except ShowMessage(E.Message) end
