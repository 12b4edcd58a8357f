#pragma once
// The script API's routines use the JSON-backed dataset of the data services.
#include "services/data/jsonquery/json_query.h"
