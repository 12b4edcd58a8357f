var begin: Integer;
begin end.
