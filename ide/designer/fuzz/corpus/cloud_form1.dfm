object Form1: TForm1
  Left = 0
  Top = 0
  Caption = 'Sat'#305#351' '#304'zleme'
  ClientHeight = 480
  ClientWidth = 320
  FormFactor.Width = 320
  FormFactor.Height = 480
  FormFactor.Devices = [Desktop]
  DesignerMasterStyle = 0
  Visible = False
  OnCreate = FormCreate
  object qvButton1: TqvButton
    Position.X = 24.000000000000000000
    Position.Y = 16.000000000000000000
    Size.Width = 120.000000000000000000
    Size.Height = 32.000000000000000000
    Size.PlatformDefault = False
    TabOrder = 0
    Text = 'Kaydet'
    OnClick = qvButton1Click
  end
  object QvPanel1: TQvPanel
    Position.X = 24.000000000000000000
    Position.Y = 64.000000000000000000
    Size.Width = 200.000000000000000000
    Size.Height = 140.000000000000000000
    Size.PlatformDefault = False
    Hint = 'first part '+
      'second part'
    CloudTag = 'unknown property kept'
    object qvLabel1: TqvLabel
      Position.X = 8.000000000000000000
      Position.Y = 8.000000000000000000
      Text = 'Ad'
      Visible = False
    end
    object Timer1: TTimer
      Interval = 250
      OnTimer = Timer1Timer
    end
  end
  object ListBox1: TListBox
    Position.X = 24.000000000000000000
    Position.Y = 220.000000000000000000
    object ListBoxItem1: TListBoxItem
      Text = 'one'
    end
  end
  object QvImage1: TQvImage
    Position.X = 240.000000000000000000
    Position.Y = 16.000000000000000000
    MultiResBitmap.Data = {
      89504E470D0A1A0A0000000D49484452}
  end
end
