show
@FIX@/demo_project.json
