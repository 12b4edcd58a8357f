json
@FIX@/directive_blank.json
