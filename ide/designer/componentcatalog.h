// The IDE's component catalogue lives with the designer table in components/catalog, where the
// runner and the script API reach the same one; the designer's code includes it from here.
#pragma once

#include "components/catalog/componentcatalog.h"
