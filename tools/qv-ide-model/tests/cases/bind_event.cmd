json
@FIX@/demo_project.json
bind:Form1:Label1.OnClick=LabelClick
bind:Form1:Button1.OnClick=
