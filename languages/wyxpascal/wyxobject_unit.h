// The WyxObject unit: WyxPascal's compiler reading the brace grammar.
#pragma once

#include "languages/wyxpascal/wyxpascal_unit.h"

class TwsWyxScript : public TwsWyxPascalScript {
public:
  explicit TwsWyxScript(TwsScripts* collection);

  // An empty procedure, the variable and a block assigning the expression, in WyxObject.
  QString BuildDebugSource(const QString& varName, const QString& expression) override;

  static TwsScript* Create(TwsScripts& owner);
};
