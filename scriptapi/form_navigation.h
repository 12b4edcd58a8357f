#pragma once
// The navigation stack moved to the script form services.
#include "scriptapi/forms/form_navigation.h"
