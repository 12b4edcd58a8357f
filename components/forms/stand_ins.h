#pragma once
// The component classes the script forms build on, all real now: the wrapped standard
// controls and the syntax memo through the component catalogue's headers, the Pro panel and
// button. A class registered here before its own folder lands gets a placeholder in the
// catalogue again (final name and base chain, nothing of its own).

#include "components/catalog/standins.h"
#include "components/pro/pro_basic.h"  // the Pro panel and button
