function MessageBox(h, t, c, f: Integer): Integer; stdcall; external 'user32.dll' name 'MessageBoxW';
procedure Beep; external 'kernel32.dll';
begin
  MessageBox(0, 'a', 'b', 0);
end.
