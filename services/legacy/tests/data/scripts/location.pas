var L: TQvLocationManager;
begin
  L := TQvLocationManager.Create(False);
  QuorvelLog(L.GetLocationInfo);
  QuorvelLog(L.FetchLocationBlocking_BG(5000));
  L.Free;
  QuorvelLog(Quorvel.LocationManager.GetLocationInfo);
end.
