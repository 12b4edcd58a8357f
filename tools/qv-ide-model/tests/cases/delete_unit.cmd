show
@FIX@/demo_project.json
break:Helper:2
break:Form1:1
delete:Helper
