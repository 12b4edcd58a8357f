json
@FIX@/demo_project.json
new:x.dfm:1
