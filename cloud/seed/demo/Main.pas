uses Form1;

begin
  Form1 := TForm1.Create(Application);
  Form1.Show;
end.
