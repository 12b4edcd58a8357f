json
@FIX@/demo_project.json
