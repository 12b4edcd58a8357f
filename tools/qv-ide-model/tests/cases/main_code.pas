begin
  ShowMessage('changed');
end.
