json
@FIX@/demo_project.json
new:Helper:2
