object Form1: TForm1
  object Button1: TButton
    OnClick = Button1Click
  end
end
