/*
 * Keeps the ordered list of component classes with their flags and default sizes, looked up by
 * class name. RegisterDefaults fills it from the built-in designer table through
 * RegisterComponent, while Add takes a bare name whose class may not be known yet. Resolve can
 * fill in that class later from the class registry. The catalog owns its entries on the heap, so
 * pointers it hands out survive further additions but not Clear.
 */
#include "components/catalog/componentcatalog.h"

#include "components/catalog/designercatalog.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"

TIDEComponentInfo::TIDEComponentInfo(const QString& AName, const TClassInfo* AClass, bool ACanParent,
                                     float ADefaultWidth, float ADefaultHeight, bool ADesignGuide)
    : FName(AName),
      FClass(AClass),
      FCanParent(ACanParent),
      FDefaultWidth(ADefaultWidth),
      FDefaultHeight(ADefaultHeight),
      FDesignGuide(ADesignGuide) {}

void TIDEComponentCatalog::RegisterComponent(const TClassInfo* AClass, bool ACanParent, float ADefaultWidth,
                                             float ADefaultHeight, bool ADesignGuide) {
  if (!AClass) return;
  // A known name is updated in place, so the entry keeps its position and pointers to it stay
  // valid.
  if (TIDEComponentInfo* info = Find(AClass->ClassName())) {
    info->FClass = AClass;
    info->FCanParent = ACanParent;
    info->FDefaultWidth = ADefaultWidth;
    info->FDefaultHeight = ADefaultHeight;
    info->FDesignGuide = ADesignGuide;
  } else {
    FItems.push_back(std::make_unique<TIDEComponentInfo>(AClass->ClassName(), AClass, ACanParent, ADefaultWidth,
                                                         ADefaultHeight, ADesignGuide));
  }
  RegisterClassForStreaming(AClass);
}

void TIDEComponentCatalog::Add(const QString& ACompClassName, bool ACanParent) {
  if (ACompClassName.trimmed().isEmpty()) return;
  const TClassInfo* cls = GetClass(ACompClassName);
  if (TIDEComponentInfo* info = Find(ACompClassName)) {
    info->FCanParent = ACanParent;
    // Only a missing class is filled in; a class already set, the sizes and the design-guide flag
    // stay as they were.
    if (!info->FClass && cls) info->FClass = cls;
    return;
  }
  // A new entry gets 100 by 32 and no design guide. cls may be null here, and the streaming
  // registration ignores null.
  FItems.push_back(std::make_unique<TIDEComponentInfo>(ACompClassName, cls, ACanParent, 100, 32, false));
  RegisterClassForStreaming(cls);
}

void TIDEComponentCatalog::RegisterDefaults() {
  // The form class has no row in the designer table, so it is registered separately.
  RegisterClassForStreaming(TForm::StaticClass());
  RegisterDesignerCatalogClasses();
  for (const TQvDesignerComponentInfo& row : BuildDesignerCatalog()) {
    if (!row.CompClass || !row.CompClass->InheritsFrom(TControl::StaticClass())) continue;
    // StartsText ignores case, so TqvButton, TQvPanel and TQVGridLayout are taken, while TButton
    // and TSearchBox stay out of the list.
    if (!StartsText(QStringLiteral("Tqv"), row.CompClass->ClassName())) continue;
    RegisterComponent(row.CompClass, row.CanParent, row.DefaultWidth, row.DefaultHeight, row.DesignGuide);
  }
}

void TIDEComponentCatalog::EnsureStreamingRegistered() const {
  RegisterClassForStreaming(TForm::StaticClass());
  for (const auto& item : FItems) RegisterClassForStreaming(item->FClass);
}

TIDEComponentInfo* TIDEComponentCatalog::GetItem(int AIndex) const {
  // Checked while the index is still signed; a negative one cast to size_t would become huge.
  if (AIndex < 0 || AIndex >= Count()) throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
  return FItems[size_t(AIndex)].get();
}

TIDEComponentInfo* TIDEComponentCatalog::Find(const QString& AClassName) const {
  for (const auto& item : FItems)
    if (SameText(item->FName, AClassName)) return item.get();
  return nullptr;
}

const TClassInfo* TIDEComponentCatalog::Resolve(const QString& AClassName) {
  TIDEComponentInfo* info = Find(AClassName);
  if (info && info->FClass) return info->FClass;
  const TClassInfo* cls = GetClass(AClassName);
  // Only an existing entry is completed. A name without an entry still returns the registry's
  // class, but none is added.
  if (cls && info && !info->FClass) info->FClass = cls;
  return cls;
}

bool TIDEComponentCatalog::CanParentClass(const QString& AClassName) const {
  const TIDEComponentInfo* info = Find(AClassName);
  return info && info->FCanParent;
}

bool TIDEComponentCatalog::NeedsDesignGuide(const TControl* ACtrl) const {
  if (!ACtrl) return false;
  // Looks up the control's own class name, so a derived class without its own entry gives false
  // even when its base class has one.
  const TIDEComponentInfo* info = Find(ACtrl->ClassName());
  return info && info->FDesignGuide;
}
