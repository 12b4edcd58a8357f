#include "ide/cloud/shell/ideformlink.h"

#include "platform/rtl/exceptions.h"

namespace {
TIDEFormFactory& Factory()
{
  static TIDEFormFactory factory;
  return factory;
}
}  // namespace

void SetIDEFormFactory(TIDEFormFactory AFactory) { Factory() = std::move(AFactory); }

TIDEFormLink* CreateIDEForm(TComponent* AOwner)
{
  if (!Factory())
    throw EInvalidOperation(QStringLiteral("TFrmIDE is not available yet"));
  return Factory()(AOwner);
}
