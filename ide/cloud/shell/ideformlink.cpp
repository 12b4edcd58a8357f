/*
 * Holds the program's IDE form factory in a function-local static, which is constructed on first
 * use.
 */
#include "ide/cloud/shell/ideformlink.h"

namespace {
TIDEFormFactory& Factory()
{
  static TIDEFormFactory factory;
  return factory;
}
}  // namespace

void SetIDEFormFactory(TIDEFormFactory AFactory) { Factory() = std::move(AFactory); }

TIDEFormLink* CreateIDEForm(TComponent* AOwner) { return Factory() ? Factory()(AOwner) : nullptr; }
