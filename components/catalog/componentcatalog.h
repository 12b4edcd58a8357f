// The list of placeable control classes: the product rows of the built-in designer table, in
// palette order, with container and design-guide flags and default sizes. The IDE makes one at
// start-up; its palette, designer and design surface read it, and the runner and the script API
// reach the same class (and the same streaming registration) through this folder.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class TClassInfo;
class TControl;

class TIDEComponentInfo {
public:
  TIDEComponentInfo(const QString& AName, const TClassInfo* AClass, bool ACanParent, float ADefaultWidth,
                    float ADefaultHeight, bool ADesignGuide);
  const QString& CompClassName() const { return FName; }
  const TClassInfo* CompClass() const { return FClass; }
  bool CanParent() const { return FCanParent; }
  float DefaultWidth() const { return FDefaultWidth; }
  float DefaultHeight() const { return FDefaultHeight; }
  bool DesignGuide() const { return FDesignGuide; }

private:
  friend class TIDEComponentCatalog;
  QString FName;
  const TClassInfo* FClass;
  bool FCanParent;
  float FDefaultWidth, FDefaultHeight;
  bool FDesignGuide;
};

class TIDEComponentCatalog {
public:
  TIDEComponentCatalog() = default;
  TIDEComponentCatalog(const TIDEComponentCatalog&) = delete;
  TIDEComponentCatalog& operator=(const TIDEComponentCatalog&) = delete;

  void Clear() { FItems.clear(); }
  // Adds or updates the entry of `AClass` (null is ignored) and registers it for streaming.
  void RegisterComponent(const TClassInfo* AClass, bool ACanParent, float ADefaultWidth, float ADefaultHeight,
                         bool ADesignGuide);
  // Adds or updates an entry by class name only (blank names are ignored).
  void Add(const QString& ACompClassName, bool ACanParent);
  // The product rows of the built-in table.
  void RegisterDefaults();
  // Registers TForm and every entry's class for streaming.
  void EnsureStreamingRegistered() const;

  int Count() const { return int(FItems.size()); }
  // EArgumentOutOfRangeException outside 0 .. Count-1.
  TIDEComponentInfo* GetItem(int AIndex) const;
  // ASCII case-insensitive; null when none.
  TIDEComponentInfo* Find(const QString& AClassName) const;
  // The entry's class, else the registry's (cached in a class-less entry); null when none.
  const TClassInfo* Resolve(const QString& AClassName);
  bool CanParentClass(const QString& AClassName) const;
  bool NeedsDesignGuide(const TControl* ACtrl) const;

private:
  std::vector<std::unique_ptr<TIDEComponentInfo>> FItems;
};
