with Form1, Form1.Panel do Caption := 'x';
