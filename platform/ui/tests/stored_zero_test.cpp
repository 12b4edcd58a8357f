// Form text leaves out a float or text without a default when it is 0 or empty; reading it back
// then keeps what a new instance starts with. So every such property of every class must start
// at 0 / empty, or say by a stored function that it is written at every value.
#include "platform/ui/form.h"
#include "platform/ui/uiclasses.h"

#include <gtest/gtest.h>

namespace {
bool IsStringKind(TTypeKind k) {
  return k == TTypeKind::tkString || k == TTypeKind::tkLString || k == TTypeKind::tkWString || k == TTypeKind::tkUString;
}

void Check(TObject* obj, const QString& path, QStringList& bad, int depth) {
  if (!obj || depth > 4) return;
  for (const TPropertyInfo* p : obj->ClassType()->Properties()) {
    if (p->Visibility != TMemberVisibility::mvPublished || p->IsIndexed || !p->IsReadable()) continue;
    if (!p->IsStored(obj)) continue;
    const QString name = path + p->Name;
    const TTypeKind kind = p->Kind();
    if (kind == TTypeKind::tkClass) {
      TObject* sub = p->GetValue(obj).AsObject();
      auto* comp = dynamic_cast<TComponent*>(sub);
      if (sub && (!comp || comp->ComponentStyle().Contains(csSubComponent))) Check(sub, name + QLatin1Char('.'), bad, depth + 1);
      continue;
    }
    if (!p->IsWritable() || p->HasDefault || p->StoredFn) continue;
    const TValue v = p->GetValue(obj);
    if (kind == TTypeKind::tkFloat && v.AsFloat() != 0) bad << name + QStringLiteral(" = ") + QString::number(v.AsFloat());
    if (IsStringKind(kind) && !v.AsString().isEmpty())
      bad << name + QStringLiteral(" = '") + v.AsString() + QLatin1Char('\'');
  }
}
}  // namespace

TEST(StoredZero, EveryFloatOrTextWithoutADefaultStartsEmptyOrIsAlwaysWritten) {
  QStringList bad;
  for (const QString& name : RegisterUiClasses()) {
    const TClassInfo* cls = FindClass(name);
    if (!cls || !cls->InheritsFrom(TComponent::StaticClass())) continue;
    TForm owner;
    TObject* obj = nullptr;
    try {
      obj = cls->CreateInstance(&owner);
    } catch (const Exception&) {
      continue;  // abstract
    }
    if (!obj) continue;
    QStringList mine;
    Check(obj, QString(), mine, 0);
    for (const QString& m : mine) bad << name + QLatin1Char('.') + m;
    if (!dynamic_cast<TComponent*>(obj)->Owner()) TObject::Free(obj);
  }
  EXPECT_TRUE(bad.isEmpty()) << bad.join(QLatin1Char('\n')).toStdString();
}
