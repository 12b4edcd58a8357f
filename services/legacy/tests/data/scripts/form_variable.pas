var P: TOpenFormParams;
begin
  qvTemplateValues.Rec_Customer_GUID := '{C-1}';
  qvTemplateValues.Rec_Customer_Name := 'Ada';
  QuorvelLog(Quorvel.GetFormVariable(ftCustomers, ' customerGuid '));
  QuorvelLog(Quorvel.GetFormVariable(3, 'CUSTOMER_NAME'));
  QuorvelLog('[' + Quorvel.GetFormVariable(ftThreads, 'ThreadGUID') + ']');
  QuorvelLog(IntToStr(ftPollaros) + ' ' + IntToStr(fdtBasketWithMaster) + ' ' + IntToStr(ffoDoFilterWithEmpty));
  P := TOpenFormParams.Create;
  P.OpenFormTemplate := ftItems;
  P.QueryFilter := 'x=1';
  QuorvelLog(IntToStr(P.OpenFormTemplate) + ' ' + P.QueryFilter + ' ' + VarToStr(Quorvel.RunOpenForm(P)));
  P.Free;
end.
