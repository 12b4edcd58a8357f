#pragma once
// The component classes the script forms build on whose own folders have not landed yet (the
// wrapped standard controls, the Pro base chain, the syntax memo) are the component catalogue's
// stand-ins: final names and bases, nothing of their own.

#include "components/catalog/standins.h"
