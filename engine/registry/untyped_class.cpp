// The process-wide untyped class: the registry entry of values whose class is not known
// before run time. It has no name and belongs to no registry.
#include "engine/registry/classes.h"
#include "engine/values/engine_state.h"

TwsClass* wsUntypedClass() {
  // Created on first use, after the live-object registry it registers with, so it is freed
  // before that registry at shutdown.
  static TwsClass untyped(nullptr, QString());
  return &untyped;
}
