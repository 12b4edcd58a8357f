//{$FORM TMainForm, MainForm.dfm}
(* block
   comment *)
begin /* inline */ x := 1; // line
  y := x(* here *)+ 1
end.
// trailing comment
