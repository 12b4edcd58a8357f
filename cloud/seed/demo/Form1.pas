unit Form1;

interface

type
  TForm1 = class(TForm)
    Label1: TLabel;
    procedure Button1Click(Sender: TObject);
  end;

var
  Form1: TForm1;

implementation

procedure TForm1.Button1Click(Sender: TObject);
begin
  Label1.Text := 'Merhaba, Quorvel!';
end;

end.
