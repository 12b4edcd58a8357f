// The extents a parent covers (its own rectangle and its children's reaching outside) stay the
// exact union whichever way the children change: shown, hidden, moved, inside a bracket.
#include "platform/ui/form.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <random>

namespace {
// Recomputes the union from nothing, as the reference for the value the control maintains. Hidden
// children add nothing.
QRectF Expected(const TControl* p) {
  QRectF e = p->EffectsRect().united(p->LocalRect());
  for (TControl* c : p->ChildControls()) {
    if (!c->Visible()) continue;
    const QRectF ce = c->ExtentRect().isNull() ? c->LocalRect() : c->ExtentRect();
    // Mapping two opposite corners is enough because the test never rotates a child.
    e = e.united(QRectF(c->LocalToParent(ce.topLeft()), c->LocalToParent(ce.bottomRight())).normalized());
  }
  return e;
}
}  // namespace

TEST(ControlExtents, StayTheExactUnionThroughShowsHidesMovesAndBrackets) {
  TForm form;
  form.SetBounds(0, 0, 800, 600);
  form.Show();
  auto* host = new TControl(&form);
  host->SetParent(&form);
  host->SetBounds(100, 100, 200, 200);
  QList<TControl*> kids;
  for (int i = 0; i < 24; ++i) {
    auto* c = new TControl(&form);
    c->SetParent(host);
    c->SetBounds(float(i * 7 % 180), float(i * 11 % 180), 20, 20);
    if (i % 5 == 0) {  // a grandchild reaching out of its parent
      auto* g = new TControl(&form);
      g->SetParent(c);
      // It ends at 45 in a parent 20 wide, so it reaches 25 beyond it on both axes.
      g->SetBounds(15, 15, 30, 30);
    }
    kids << c;
  }
  // The fixed seed makes a failing step repeatable in the same build.
  std::mt19937 rng(7);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (int step = 0; step < 600; ++step) {
    TControl* c = kids[pick(kids.size())];
    switch (pick(5)) {
      case 0: c->SetVisible(!c->Visible()); break;
      case 1: c->SetBounds(float(pick(180)), float(pick(180)), 20, 20); break;  // inside
      // Positions run from -100 to 299 and sizes from 0 to 59, so children leave the host on every
      // side and can be empty.
      case 2: c->SetBounds(float(pick(400) - 100), float(pick(400) - 100), float(pick(60)), float(pick(60))); break;
      case 3: {
        // Inside the bracket nothing is checked; the extents must be right once EndUpdate returns.
        host->BeginUpdate();
        for (int k = 0; k < 3; ++k) kids[pick(kids.size())]->SetVisible(pick(2) == 0);
        kids[pick(kids.size())]->SetBounds(float(pick(300) - 50), -20, 10, 10);
        host->EndUpdate();
        break;
      }
      default: c->Position()->SetX(float(pick(260) - 30)); break;
    }
    ASSERT_EQ(host->ExtentRect(), Expected(host)) << "step " << step;
    const QRectF e = host->ExtentRect();
    // The widget covers the extents, not the bounds. The host sits at 100,100, so extents from -30
    // to 200 give a left edge of 70 and a width of 300 - 70 = 230. Edges are rounded separately
    // and the size is their difference.
    ASSERT_EQ(host->Peer()->geometry(),
              QRect(qRound(100 + e.left()), qRound(100 + e.top()), qRound(100 + e.right()) - qRound(100 + e.left()),
                    qRound(100 + e.bottom()) - qRound(100 + e.top())))
        << "step " << step;
  }
}
