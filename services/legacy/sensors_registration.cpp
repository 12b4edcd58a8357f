/*
 * Makes the location manager known to a scripter, and the motion sensor classes too when the class
 * registry has them. The sensor is found by name at run time, so this code compiles and links
 * without it. Its Active property goes through two native procedures, which take the current
 * object from the RTTI bridge and reach the real property by name.
 */
#include "services/legacy/sensors_registration.h"

#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "platform/typeinfo/classinfo.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"
#include "services/device/location/location_manager.h"

namespace {

const TClassInfo* MotionSensorClass() { return GetClass(QStringLiteral("TQvMotionSensor")); }

TObject* MotionSensor(TwsVirtualMachine* m) {
  TObject* o = TQuorvelRttiBridge::CurrentTObject(m);
  const TClassInfo* cls = MotionSensorClass();
  // Null when there is no current object, the class is not registered or the object is of another
  // class. ActiveGet then returns false and ActiveSet does nothing.
  return o && cls && o->InheritsFrom(cls) ? o : nullptr;
}

void ActiveGet(TwsVirtualMachine* m) {
  TObject* o = MotionSensor(m);
  const TPropertyInfo* p = o ? o->ClassType()->FindProperty(QStringLiteral("Active")) : nullptr;
  m->ReturnOutputArg(Variant(p ? p->GetValue(o).AsBoolean() : false));
}

void ActiveSet(TwsVirtualMachine* m) {
  TObject* o = MotionSensor(m);
  const TPropertyInfo* p = o ? o->ClassType()->FindProperty(QStringLiteral("Active")) : nullptr;
  if (p) p->SetValue(o, TTypeOf<bool>::Box(m->GetInputArgAsBoolean(0)));
}

} // namespace

void TQvLegacySensorsRegistry::RegisterTo(TwsCustomScripter& s) {
  s.DefineClassByRTTI(TQvLocationManager::StaticClass(), QStringLiteral("TQvLocationManager"), kDefaultVisibilityFilter,
                      false, roInclude);
  // The motion sensor component is not part of this build yet; its classes join when linked.
  if (const TClassInfo* sensor = MotionSensorClass()) {
    TwsClass* cls = s.DefineClassByRTTI(sensor, QStringLiteral("TQvMotionSensor"), kDefaultVisibilityFilter, false, roInclude);
    // The base class has its own check, since finding the sensor does not show that its base is
    // registered by name.
    if (const TClassInfo* base = GetClass(QStringLiteral("TCustomMotionSensor")))
      s.DefineClassByRTTI(base, QStringLiteral("TCustomMotionSensor"), kDefaultVisibilityFilter, false, roInclude);
    cls->DefineProp(QStringLiteral("Active"), tkVariant, QvProc<&ActiveGet>(), QvProc<&ActiveSet>());
  }
}
