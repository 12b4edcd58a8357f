object Form1: TForm1
  OnCreate = FormCreate
  object Panel1: TPanel
    Online = True
    OnClick = PanelClick
  end
end
