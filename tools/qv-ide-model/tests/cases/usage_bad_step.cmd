show
@FIX@/demo_project.json
frobnicate
