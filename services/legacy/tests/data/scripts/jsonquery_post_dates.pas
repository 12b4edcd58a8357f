var Q: TQvJSonQuery;
begin
  Q := TQvJSonQuery.CreateFromJSON('[{"OrderDate":"2024-03-05T10:20:30Z","DateExplanation":"2024-03-05T10:20:30Z","Rec_Deleted":0}]');
  Q.Edit;
  Q.Post(True);
  QuorvelLog(Q.GetJSONString);
  Q.Delete;
  QuorvelLog(IntToStr(Q.RowCount) + ' ' + Q.GetJSONString);
  Q.Edit;
  Q.Post;
  Q.Free;
end.
