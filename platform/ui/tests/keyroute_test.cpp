// The key route of a form: preview, focused control, DialogKey, Tab; zeroing stops it.
#include "platform/ui/form.h"

#include <QApplication>
#include <QWidget>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {
// Logs what it hears; consumes at the step it is told to.
class TKeyProbe : public TControl {
public:
  // The log is borrowed, so it has to outlive the probe; the tests declare it before the form that
  // owns the probes. Without SetCanFocus a probe could neither take the focus nor be a stop for
  // Tab.
  TKeyProbe(TControl* parent, QString name, QStringList* log) : TControl(parent), FLog(log) {
    SetName(name);
    SetCanFocus(true);
    SetBounds(0, 0, 20, 20);
    SetParent(parent);
  }
  QString StopAt;
  void KeyDown(quint16& key, QChar& ch, TShiftState shift) override {
    *FLog << Name() + QStringLiteral(".KeyDown");
    // The inherited handling runs before the zeroing, so it still sees the real key; only the
    // steps after this one find it gone.
    TControl::KeyDown(key, ch, shift);
    if (StopAt == QLatin1String("KeyDown")) {
      key = 0;
      ch = QChar(0);
    }
  }
  void DialogKey(quint16& key, TShiftState) override {
    *FLog << Name() + QStringLiteral(".DialogKey");
    // There is no character to clear at this step: DialogKey gets the key alone.
    if (StopAt == QLatin1String("DialogKey")) key = 0;
  }

private:
  QStringList* FLog;
};
}  // namespace

struct RouteCase {
  const char* name;
  // "focused" stands for the probe second, which has the focus, and "other" for third.
  const char* stopper;  // "form", "focused", "other" or ""
  // The method that zeroes the key, copied into StopAt; it is not read when the stopper is "form"
  // or "".
  const char* step;
  const char* expected;  // the log, "/" between entries
  const char* focusedAfter;
};

// googletest finds this by argument lookup and prints the case's name in a failure instead of its
// raw bytes.
void PrintTo(const RouteCase& k, std::ostream* os) { *os << k.name; }

class KeyRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(KeyRoute, StopsWhereTheKeyIsZeroed) {
  const RouteCase& k = GetParam();
  QStringList log;
  TForm form;
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  QString formStop = QString::fromLatin1(k.stopper) == QLatin1String("form") ? QStringLiteral("yes") : QString();
  // The handler below captures nothing, so the log and the stop flag reach it through this
  // struct's address. It must stay alive until the key has been sent.
  struct Ctx { QStringList* log; bool stop; } ctx{&log, !formStop.isEmpty()};
  static_cast<TMethod&>(form.OnKeyDown) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(&ctx, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
    auto* c = static_cast<Ctx*>(d);
    *c->log << QStringLiteral("form.OnKeyDown");
    if (c->stop) {
      key = 0;
      ch = QChar(0);
    }
  });
  auto* first = new TKeyProbe(&form, QStringLiteral("first"), &log);
  auto* panel = new TControl(&form);
  panel->SetParent(&form);
  // The focused probe sits one level down, inside panel, so the route has to work for a control
  // that is no direct child of the form.
  auto* second = new TKeyProbe(panel, QStringLiteral("second"), &log);
  auto* third = new TKeyProbe(&form, QStringLiteral("third"), &log);
  // Tab order and the order of DialogKey differ here: the expected logs have first before third,
  // although third is the first stop for Tab.
  third->SetTabOrder(0);  // Tab visits third, first, second: from second it wraps to third
  if (QString::fromLatin1(k.stopper) == QLatin1String("focused")) second->StopAt = QString::fromLatin1(k.step);
  if (QString::fromLatin1(k.stopper) == QLatin1String("other")) third->StopAt = QString::fromLatin1(k.step);
  second->SetFocus();
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  // sendEvent delivers at once, so the log is complete when it returns.
  QApplication::sendEvent(second->Peer(), &tab);
  EXPECT_EQ(log.join(QLatin1Char('/')), QString::fromLatin1(k.expected));
  TControl* focused = form.ActiveControl();
  EXPECT_EQ(focused ? focused->Name() : QString(), QString::fromLatin1(k.focusedAfter));
  (void)first;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KeyRoute,
    ::testing::Values(
        RouteCase{"PreviewStops", "form", "", "form.OnKeyDown", "second"},
        RouteCase{"FocusedKeyDownStops", "focused", "KeyDown", "form.OnKeyDown/second.KeyDown", "second"},
        RouteCase{"FocusedDialogKeyStops", "focused", "DialogKey",
                  "form.OnKeyDown/second.KeyDown/second.DialogKey", "second"},
        RouteCase{"OtherDialogKeyStops", "other", "DialogKey",
                  "form.OnKeyDown/second.KeyDown/second.DialogKey/first.DialogKey/third.DialogKey", "second"},
        RouteCase{"NobodyTabMovesByTabOrder", "", "",
                  "form.OnKeyDown/second.KeyDown/second.DialogKey/first.DialogKey/third.DialogKey", "third"}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// With b disabled the stops are a and c, so each is the other's neighbour in both directions. Once
// c is no tab stop either, going back from a comes round to a itself.
TEST(KeyRouteTab, ShiftTabGoesBackAndSkipsWhatCannotTakeTheFocus) {
  QStringList log;
  TForm form;
  form.Show();
  auto* a = new TKeyProbe(&form, QStringLiteral("a"), &log);
  auto* b = new TKeyProbe(&form, QStringLiteral("b"), &log);
  auto* c = new TKeyProbe(&form, QStringLiteral("c"), &log);
  b->SetEnabled(false);
  EXPECT_EQ(form.SelectNext(a, true), c);
  EXPECT_EQ(form.SelectNext(c, true), a);  // wraps round
  c->SetTabStop(false);
  EXPECT_EQ(form.SelectNext(a, false), a);
  c->SetTabStop(true);
  a->SetFocus();
  // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with a modifier. Going back from a, the
  // first stop, wraps to c.
  QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, QString());
  QApplication::sendEvent(a->Peer(), &backtab);
  EXPECT_EQ(form.ActiveControl(), c);
}
