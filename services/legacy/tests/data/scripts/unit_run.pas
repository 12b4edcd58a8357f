var U: TqvUnit;
begin
  U := TqvUnit.Create;
  U.UnitName := 'Other';
  QuorvelLog('[' + U.CallerFormNameAs + ']');
  U.Run;
  QuorvelLog(U.CallerFormNameAs + ' ' + U.fUnitName);
  U.Free;
end.
