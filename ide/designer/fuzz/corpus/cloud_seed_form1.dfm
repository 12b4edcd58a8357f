object Form1: TForm1
  Caption = 'Demo'
  ClientHeight = 240
  ClientWidth = 320
  object Label1: TLabel
    Position.X = 16.000000000000000000
    Position.Y = 16.000000000000000000
    Text = 'Demo'
  end
  object Button1: TButton
    Position.X = 16.000000000000000000
    Position.Y = 48.000000000000000000
    Text = 'Merhaba'
    OnClick = Button1Click
  end
end
