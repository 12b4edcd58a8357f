show
@FIX@/demo_project.json
break:Form1:3
break:Helper:2
rename:Form1:Login
