/*
 * Gives scripts access to the font styles of Pro and font settings and to the settings object of a
 * Pro label. Each callback asks the bridge for the machine's current object and checks its class
 * with dynamic_cast. Getters then hand back a result through ReturnOutputArg, and setters take the
 * new value from input argument 0. The one exported function enters them in the callback table
 * under text names.
 */
#include "scriptapi/registry/component_members.h"

#include "components/pro/pro_basic.h"
#include "components/pro/pro_settings.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/component_callbacks.h"
#include "scriptapi/registry/member_catalog.h"

namespace {

using B = TQuorvelRttiBridge;

// Each answers with a neutral value (0, nil) when the current object is not of its class.
void ProSettingsFontStyleGet(TwsVirtualMachine* m) {
  auto* s = dynamic_cast<TQvProSettings*>(B::CurrentTObject(m));
  m->ReturnOutputArg(Variant(qint32(s ? FontStylesToInt(s->FontStyle()) : 0)));
}
void ProSettingsFontStyleSet(TwsVirtualMachine* m) {
  // For an object of another class the assignment is dropped silently and the argument is not even
  // read.
  if (auto* s = dynamic_cast<TQvProSettings*>(B::CurrentTObject(m))) s->SetFontStyle(FontStylesFromVariant(m->GetInputArg(0)));
}
void FontSettingsStyleGet(TwsVirtualMachine* m) {
  auto* f = dynamic_cast<TQvFontSettings*>(B::CurrentTObject(m));
  m->ReturnOutputArg(Variant(qint32(f ? f->StyleAsInt() : 0)));
}
void FontSettingsStyleSet(TwsVirtualMachine* m) {
  if (auto* f = dynamic_cast<TQvFontSettings*>(B::CurrentTObject(m))) f->AssignStyleFromVariant(m->GetInputArg(0));
}
void ProLabelPropertiesGet(TwsVirtualMachine* m) {
  auto* label = dynamic_cast<TQvProLabel*>(B::CurrentTObject(m));
  m->ReturnOutputArg(HostObjectToVar(label ? label->ProSettings() : nullptr));
}

} // namespace

// The callbacks are local to this file, so these names are how other code reaches them. A misspelt
// name still compiles.
void QvAddComponentBridgeCallbacks(TQvComponentCallbacks& table) {
  table.Add(QStringLiteral("TQuorvelRttiBridge.ProSettingsFontStyleGetProc"), QvProc<&ProSettingsFontStyleGet>());
  table.Add(QStringLiteral("TQuorvelRttiBridge.ProSettingsFontStyleSetProc"), QvProc<&ProSettingsFontStyleSet>());
  table.Add(QStringLiteral("TQuorvelRttiBridge.FontSettingsStyleGetProc"), QvProc<&FontSettingsStyleGet>());
  table.Add(QStringLiteral("TQuorvelRttiBridge.FontSettingsStyleSetProc"), QvProc<&FontSettingsStyleSet>());
  table.Add(QStringLiteral("TQuorvelRttiBridge.ProLabelPropertiesGetProc"), QvProc<&ProLabelPropertiesGet>());
}
