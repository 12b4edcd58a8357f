json
@FIX@/demo_project.json
rename:MAIN:Start
