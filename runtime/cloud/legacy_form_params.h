// What the project runner reads of a legacy data form's parameter object: the template and the
// name of a custom form unit. The object's class belongs to the legacy services above this
// library; only its plain fields are read here.
#pragma once

#include <QString>

class TOpenFormParams;

struct TQvLegacyFormRequest {
  int FormTemplate = 0;  // the TFormTemplate value (ftNone = 0)
  QString CustomFormName;
};

// The request the parameter object describes; null gives the empty request.
TQvLegacyFormRequest ReadLegacyFormRequest(const TOpenFormParams* params);
