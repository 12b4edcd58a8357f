line
@FIX@/demo_project.json
MAIN
to-stored
3
