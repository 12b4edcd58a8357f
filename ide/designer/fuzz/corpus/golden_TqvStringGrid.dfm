object Form1: TForm1
  Caption = 'Form1'
  ClientHeight = 240
  ClientWidth = 360
  object QvPanel1: TQvPanel
    Position.X = 8
    Position.Y = 8
    Size.Width = 320
    Size.Height = 220
    Size.PlatformDefault = False
    object qvStringGrid1: TqvStringGrid
      Tag = 7
      Enabled = False
      Hint = 'hint of TqvStringGrid'
      Opacity = 0.5
      Position.X = 16
      Position.Y = 16
      Size.Width = 240
      Size.Height = 160
      Size.PlatformDefault = False
    end
  end
end
