#pragma once
// The component classes the script forms build on whose own folders have not landed yet (the
// wrapped standard controls, the syntax memo) are the component catalogue's
// stand-ins; the Pro ones are the real controls: final names and bases, nothing of their own.

#include "components/catalog/standins.h"
#include "components/pro/pro_basic.h"  // the Pro panel and button
