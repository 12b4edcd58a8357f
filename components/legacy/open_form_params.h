#pragma once
// The parameter object of a legacy data form and the selected values of those forms belong to
// the form-template services.
#include "services/legacy/forms/form_templates.h"
