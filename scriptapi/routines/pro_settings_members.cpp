/*
 * Lets scripts handle the font styles of two settings classes as one value: reads turn the style
 * set into an integer, and writes pass the script's variant to a conversion.
 */
#include "scriptapi/routines/pro_settings_members.h"

#include "components/pro/pro_settings.h"
#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "scriptapi/routines/member_support.h"

namespace {

template <class T>
T* Current(TwsVirtualMachine* m) {
  // The cast gives null for an object of another class; the getters below then answer 0 and the
  // setters do nothing.
  return dynamic_cast<T*>(TQuorvelRttiBridge::CurrentTObject(m));
}

void ProFontStyleGet(TwsVirtualMachine* m) {
  auto* s = Current<TQvProSettings>(m);
  m->ReturnOutputArg(Variant(s ? FontStylesToInt(s->FontStyle()) : 0));
}
void ProFontStyleSet(TwsVirtualMachine* m) {
  if (auto* s = Current<TQvProSettings>(m)) s->SetFontStyle(FontStylesFromVariant(m->GetInputArg(0)));
}
void FontSettingsStyleGet(TwsVirtualMachine* m) {
  auto* f = Current<TQvFontSettings>(m);
  m->ReturnOutputArg(Variant(f ? f->StyleAsInt() : 0));
}
void FontSettingsStyleSet(TwsVirtualMachine* m) {
  if (auto* f = Current<TQvFontSettings>(m)) f->AssignStyleFromVariant(m->GetInputArg(0));
}

} // namespace

void QvRegisterProSettingsMembers(TwsCustomScripter& scripter) {
  // The two lookups stand alone, so one class missing from the scripter does not keep the other
  // from getting its property.
  if (TwsClass* pro = scripter.ClassByName(QStringLiteral("TQvProSettings")))
    pro->SetProp(QStringLiteral("FontStyle"), tkVariant, QvProc<&ProFontStyleGet>(), QvProc<&ProFontStyleSet>());
  if (TwsClass* font = scripter.ClassByName(QStringLiteral("TQvFontSettings")))
    font->SetProp(QStringLiteral("Style"), tkVariant, QvProc<&FontSettingsStyleGet>(), QvProc<&FontSettingsStyleSet>());
}
