#include "services/data/legacy_data_access_registry.h"

#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "platform/data/params.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"
#include "services/data/sqlite_query.h"

#include <array>

namespace {

std::array<std::function<void(TwsCustomScripter&)>, TQvLegacyDataAccessRegistry::kPartCount>& Parts();

void OpenOrExecuteProc(TwsVirtualMachine* m) {
  auto* q = dynamic_cast<TqvSQLiteQuery*>(TQuorvelRttiBridge::CurrentTObject(m));
  m->ReturnOutputArg(q ? Variant(q->OpenOrExecute()) : Variant(qint32(0)));
}

void SQLiteQueryPart(TwsCustomScripter& s) {
  TwsClass* cls = s.DefineClassByRTTI(TqvSQLiteQuery::StaticClass(), QStringLiteral("TqvSQLiteQuery"),
                                      kDefaultVisibilityFilter, false, roInclude);
  cls->DefineMethod(QStringLiteral("OpenOrExecute"), 0, tkVariant, nullptr, QvProc<&OpenOrExecuteProc>(), false, 0);
  // The query's parameters, so scripts bind outside input instead of splicing it into SQL.
  for (const TClassInfo* c : {TParam::StaticClass(), TParams::StaticClass()})
    s.DefineClassByRTTI(c, QString(), kDefaultVisibilityFilter, false, roInclude);
}

std::array<std::function<void(TwsCustomScripter&)>, TQvLegacyDataAccessRegistry::kPartCount>& Parts() {
  static std::array<std::function<void(TwsCustomScripter&)>, TQvLegacyDataAccessRegistry::kPartCount> parts = [] {
    std::array<std::function<void(TwsCustomScripter&)>, TQvLegacyDataAccessRegistry::kPartCount> p{};
    p[3] = &SQLiteQueryPart;
    return p;
  }();
  return parts;
}

}  // namespace

void TQvLegacyDataAccessRegistry::RegisterTo(TwsCustomScripter& s) {
  for (const auto& part : Parts())
    if (part) part(s);
}

void TQvLegacyDataAccessRegistry::SetStepBody(int number, std::function<void(TwsCustomScripter&)> body) {
  if (number < 1 || number > kPartCount) return;
  Parts()[size_t(number - 1)] = std::move(body);
}

bool TQvLegacyDataAccessRegistry::IsEmpty(int number) {
  return number < 1 || number > kPartCount || !Parts()[size_t(number - 1)];
}
