#include "ide/designer/views/designviews.h"
