json
@FIX@/deleted_dfm_first.json
