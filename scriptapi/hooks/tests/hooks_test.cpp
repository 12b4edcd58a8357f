// Hooks: only their installer clears them, a call survives the hook clearing itself, the
// free notifier reports to the freed hook, and the link table names a missing entry.
#include "platform/rtl/exceptions.h"
#include "scriptapi/hooks/free_notifier.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/hooks/script_api_link.h"

#include <gtest/gtest.h>

// The two counters also serve as installer identities: the hook compares only their addresses.
TEST(Hooks, OnlyTheInstallerClears) {
  int a = 0, b = 0;
  GSleepHook.Install(&a, [&](int ms) { a += ms; });
  // Nothing was installed under b, so this clear is ignored and the next call adds 3 to a.
  GSleepHook.Clear(&b);
  EXPECT_TRUE(GSleepHook.Invoke(3));
  GSleepHook.Install(&b, [&](int ms) { b += ms; });
  GSleepHook.Clear(&a);  // a stale clear of the first installer
  EXPECT_TRUE(GSleepHook.Invoke(4));
  GSleepHook.Clear(&b);
  EXPECT_FALSE(GSleepHook.Invoke(5));
  // The totals show who got which call: 3 went to the first callable, 4 to its replacement, and 5
  // to neither.
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
}

TEST(Hooks, CallSurvivesSelfClear) {
  int owner = 0;
  QString seen;
  // The captured string lives inside the callable. Reading it after the clear works only because
  // Invoke runs a copy of the callable.
  GScriptLogHook.Install(&owner, [&, keep = QString("kept")](const QString& m) {
    GScriptLogHook.Clear(&owner);  // destroys the hook's own callable
    seen = m + keep;
  });
  EXPECT_TRUE(GScriptLogHook.Invoke(QString("x")));
  EXPECT_EQ(seen, "xkept");
  EXPECT_FALSE(GScriptLogHook.Assigned());
}

TEST(Hooks, ResultHookFallsBack) {
  // With no callable installed, Call returns the fallback it was given.
  EXPECT_EQ(GLastNotificationErrorHook.Call(QString("none")), "none");
  int owner = 0;
  GLastNotificationErrorHook.Install(&owner, [] { return QString("e"); });
  EXPECT_EQ(GLastNotificationErrorHook.Call(QString("none")), "e");
  // The reset needs no installer pointer, unlike Clear, and it also leaves the process-wide hooks
  // empty for later tests.
  QvResetBridgeHooks();
  EXPECT_FALSE(GLastNotificationErrorHook.Assigned());
}

TEST(FreeNotifier, ReportsFreedComponentsAndToleratesNoHook) {
  int owner = 0;
  std::vector<TObject*> freed;
  GComponentFreedHook.Install(&owner, [&](TObject* o) { freed.push_back(o); });
  auto* c = new TComponent();
  TQuorvelRttiBridge::RegisterForFreeNotification(c);
  // Null is ignored, so it adds no entry to the list checked below.
  TQuorvelRttiBridge::RegisterForFreeNotification(nullptr);
  delete c;
  ASSERT_EQ(freed.size(), 1u);
  // The component is already gone; its address is compared and never followed.
  EXPECT_EQ(freed[0], static_cast<TObject*>(c));
  GComponentFreedHook.Clear(&owner);
  auto* d = new TComponent();
  TQuorvelRttiBridge::RegisterForFreeNotification(d);
  delete d;  // no hook: nothing happens
  // The notifier is shared by the whole process, so the test frees it rather than leaving it to
  // later tests.
  TQuorvelRttiBridge::FreeSharedNotifier();
}

TEST(ScriptApiLink, EmptyEntryNamesItself) {
  // The table is a process-wide singleton, so the test empties the entry itself instead of relying
  // on what ran before.
  TQvScriptApiLink::Instance().ResetProjectState = nullptr;
  try {
    QV_SCRIPT_API(ResetProjectState);
    FAIL();
  } catch (const EInvalidOperation& e) {
    // The name in the message comes from the macro, which turns its entry argument into text.
    EXPECT_EQ(e.Message(), "ResetProjectState is not linked into this program");
  }
  int calls = 0;
  TQvScriptApiLink::Instance().ResetProjectState = [&] { ++calls; };
  QV_SCRIPT_API(ResetProjectState);
  EXPECT_EQ(calls, 1);
  // The lambda refers to the local counter, so it must leave the table before the test returns.
  TQvScriptApiLink::Instance().ResetProjectState = nullptr;
}

// An installer address alone cannot tell two installations apart, so the generation must change on
// both the clear and the reinstall.
TEST(Hooks, GenerationTellsAReinstallAtTheSameAddressApart) {
  TQvHook<void()> hook;
  const int installer = 0;
  hook.Install(&installer, [] {});
  const quint64 first = hook.Generation();
  hook.Clear(&installer);
  EXPECT_NE(hook.Generation(), first);
  hook.Install(&installer, [] {});  // same installer address, a new installation
  EXPECT_NE(hook.Generation(), first);
  const quint64 second = hook.Generation();
  const int other = 0;
  hook.Clear(&other);  // not its installer: nothing changes
  EXPECT_EQ(hook.Generation(), second);
  EXPECT_TRUE(hook.Assigned());
}
