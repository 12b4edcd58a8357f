/*
 * Copies two plain fields out of TOpenFormParams, whose full definition is needed here but not by
 * callers.
 */
#include "runtime/cloud/legacy_form_params.h"

#include "services/legacy/forms/form_templates.h"

TQvLegacyFormRequest ReadLegacyFormRequest(const TOpenFormParams* params) {
  TQvLegacyFormRequest request;
  if (!params) return request;
  request.FormTemplate = params->OpenFormTemplate;
  request.CustomFormName = params->CustomFormName;
  return request;
}
