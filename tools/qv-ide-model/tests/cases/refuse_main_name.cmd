show
@FIX@/demo_project.json
rename:Form1:main
