#include "engine/values/engine_state.h"

#include "engine/values/names.h"


namespace {

struct EngineState {
  Variant Null;
  Variant Constants[kConstCount];
  QList<TwsEventAdapterEntry> EventAdapters;
  QList<TwsLibraryClassEntry> Libraries;

  EngineState() {
    // 1. the shared Null, copied into entry 2; 2. the other constants.
    Null = Variant::Null();
    Constants[kConstNull] = Null;
    Constants[kConstTrue] = Variant(true);
    Constants[kConstFalse] = Variant(false);
    Constants[kConstEmpty] = Variant();
    Constants[kConstZero] = Variant(quint8(0));
    // 5. the system library, loaded by every scripter, then the native-call pseudo-library,
    // loaded only by name. Their factories arrive with their own start-up.
    Libraries.append({QStringLiteral("TwsSystemLibrary"), nullptr, false});
    Libraries.append({QStringLiteral("TwsDLL"), nullptr, true});
    // 6. the untyped class is created on first use by the registry (untyped_class.cpp).
  }

  // Shutdown: the lists, then the constants and the Null.
  ~EngineState() {
    EventAdapters.clear();
    Libraries.clear();
    for (Variant& c : Constants) c.Clear();
    Null.Clear();
  }
};

EngineState& State() {
  static EngineState state;
  return state;
}

}  // namespace

const Variant& wsConstant(int index) {
  EngineState& s = State();
  if (index < 0 || index >= kConstCount) return s.Null;
  return s.Constants[index];
}

const Variant& wsNullValue() { return State().Null; }

QList<TwsEventAdapterEntry>& wsEventAdapters() { return State().EventAdapters; }

QList<TwsLibraryClassEntry>& wsLibraryClasses() { return State().Libraries; }

int RegisterLibraryClass(const QString& className, TwsLibraryFactory factory, bool explicitLoad) {
  QList<TwsLibraryClassEntry>& list = State().Libraries;
  for (int i = 0; i < list.size(); ++i) {
    if (wsSameName(list[i].ClassName, className)) {
      list[i].Factory = factory;
      list[i].ExplicitLoad = explicitLoad;
      return i;
    }
  }
  list.append({className, factory, explicitLoad});
  return int(list.size()) - 1;
}
