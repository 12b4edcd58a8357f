json
@FIX@/non_object.json
