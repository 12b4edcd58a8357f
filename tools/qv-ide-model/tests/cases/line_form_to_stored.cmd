line
@FIX@/demo_project.json
Form1
to-stored
3
