line
@FIX@/demo_project.json
form1
to-editor
4
