show
@FIX@/demo_project.json
new:Login:form
new:Util:1
new:Painter:class
