line
@FIX@/demo_project.json
Shape
to-editor
1
