Obj.Begin.Items[1, 2].Name := Form1.End(3) as TButton;
List.Items[i].Free;
x := A.B(1).C[2, 3] as TFoo
