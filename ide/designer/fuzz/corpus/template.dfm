object Form1: TForm1
  Caption = 'Form1'
  ClientHeight = 240
  ClientWidth = 360
end
