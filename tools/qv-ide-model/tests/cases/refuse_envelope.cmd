json
@FIX@/envelope_data.json
