json
@FIX@/escapes.json
