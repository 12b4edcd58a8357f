#pragma once
// Classes the legacy registrations publish that this program does not have yet: scripts see
// the class, and its Create raises EInvalidOperation "<name> is not available yet".

#include "platform/component/component.h"

class TBasisControl : public TPersistent {
  QV_OBJECT(TBasisControl)
};
