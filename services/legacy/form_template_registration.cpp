/*
 * Publishes the form-template classes, constants and shared record to a scripter. The two classes
 * go in by their type information; the constants and the object are added to the class
 * SystemTarget picks. QvRegisterTemplateValuesObject hands over the live instance itself, so
 * QvCreateSelectedInfo has to run before it.
 */
#include "services/legacy/form_template_registration.h"

#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "services/legacy/forms/form_templates.h"

namespace {

// Falls back to the internal class while the scripter has no system library.
TwsClass* SystemTarget(TwsCustomScripter& s) { return s.SystemLibrary() ? s.SystemLibrary() : s.InternalClass(); }

} // namespace

void QvRegisterOpenFormParams(TwsCustomScripter& s) {
  s.DefineClassByRTTI(TOpenFormParams::StaticClass(), QStringLiteral("TOpenFormParams"), kDefaultVisibilityFilter,
                      false, roInclude);
}

void QvRegisterSelectedInfoClass(TwsCustomScripter& s) {
  s.DefineClassByRTTI(TPSelectedInfo::StaticClass(), QStringLiteral("TPSelectedInfo"), kDefaultVisibilityFilter, false,
                      roInclude);
}

void QvRegisterFormTemplateConstants(TwsCustomScripter& s) {
  TwsClass* target = SystemTarget(s);
  for (const auto& [name, value] : QvFormTemplateConstants()) target->AddConstant(name, Variant(qint32(value)));
}

void QvRegisterTemplateValuesObject(TwsCustomScripter& s) {
  TPSelectedInfo* info = QvSelectedInfo();
  // Without an instance the name stays undefined in scripts.
  if (!info) return;
  SystemTarget(s)->AddObject(QStringLiteral("qvTemplateValues"), info, wsHostClassOf(TPSelectedInfo::StaticClass()));
  (void)HostObjectToVar(info);
}
