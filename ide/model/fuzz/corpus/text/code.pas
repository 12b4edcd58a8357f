//{$FORM TForm1, Form1.dfm}

procedure Button1Click(Sender: TObject);
begin
end;

{$CLASS TX}

procedure FormShow;
begin
  begin
  end;
end;
procedure Button1ClickOld;
begin
end;
begin
end.
