uses Math;
var before, after;
begin
  before := SetRoundMode(rmUp);
  after := Round(2.1);
  SetRoundMode(rmDown);
  Result := IntToStr(before) + ',' + IntToStr(after) + ',' + IntToStr(Round(2.9)) + ',' + IntToStr(GetRoundMode);
end.
