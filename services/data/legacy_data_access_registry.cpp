/*
 * Holds a table of functions, one slot per part, each of which registers script classes with a
 * scripter. RegisterTo runs the filled slots in index order, and SetStepBody swaps a slot's
 * function, which affects only later RegisterTo calls. The table is built with its built-in parts
 * on first use, whichever method comes first. When a script calls a registered method, its
 * callback gets the target object from the bridge and casts it to the expected class.
 */
#include "services/data/legacy_data_access_registry.h"

#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "platform/data/params.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"
#include "services/data/data_source.h"
#include "services/data/sqlite_query.h"
#include "services/data/sqlserver_connection.h"

#include <array>

namespace {

std::array<std::function<void(TwsCustomScripter&)>, TQvLegacyDataAccessRegistry::kPartCount>& Parts();

// An object of another class, or none, gives the script integer 0 instead of an error.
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

// Returns the class so that a part can add methods RTTI does not supply, as part 8 does with
// Connect.
TwsClass* ByRtti(TwsCustomScripter& s, const TClassInfo* cls, const char* name) {
  return s.DefineClassByRTTI(cls, QLatin1String(name), kDefaultVisibilityFilter, false, roInclude);
}

void ConnectProc(TwsVirtualMachine* m) {
  if (auto* c = dynamic_cast<TqvSQLServerConnection*>(TQuorvelRttiBridge::CurrentTObject(m))) c->Connect();
}

std::array<std::function<void(TwsCustomScripter&)>, TQvLegacyDataAccessRegistry::kPartCount>& Parts() {
  // A function-local static is built on the first call, so code that fills a slot during static
  // initialisation still finds a ready table. Indexes are one below the part numbers: p[3] is part
  // 4.
  static std::array<std::function<void(TwsCustomScripter&)>, TQvLegacyDataAccessRegistry::kPartCount> parts = [] {
    std::array<std::function<void(TwsCustomScripter&)>, TQvLegacyDataAccessRegistry::kPartCount> p{};
    p[1] = [](TwsCustomScripter& s) { ByRtti(s, TQVDataSource::StaticClass(), "TQVDataSource"); };
    p[2] = [](TwsCustomScripter& s) { ByRtti(s, TqvSQLQuery::StaticClass(), "TqvSQLQuery"); };
    p[3] = &SQLiteQueryPart;
    p[6] = [](TwsCustomScripter& s) { ByRtti(s, TUniConnection::StaticClass(), "TUniConnection"); };
    p[7] = [](TwsCustomScripter& s) {
      ByRtti(s, TqvSQLServerConnection::StaticClass(), "TqvSQLServerConnection")
          ->DefineMethod(QStringLiteral("Connect"), 0, tkNone, nullptr, QvProc<&ConnectProc>(), false, 0);
    };
    p[9] = [](TwsCustomScripter& s) { ByRtti(s, TUniQuery::StaticClass(), "TUniQuery"); };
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
  // Numbers outside 1 to 12 are ignored; 1 maps to index 0 and 12 to index 11.
  if (number < 1 || number > kPartCount) return;
  Parts()[size_t(number - 1)] = std::move(body);
}

bool TQvLegacyDataAccessRegistry::IsEmpty(int number) {
  // The range tests come first and short-circuit, so number 0 never turns into a huge unsigned
  // index. A number out of range counts as empty.
  return number < 1 || number > kPartCount || !Parts()[size_t(number - 1)];
}
