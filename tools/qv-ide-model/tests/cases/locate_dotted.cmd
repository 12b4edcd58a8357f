locate
Unit Form1.Button1Click failed at line 7
