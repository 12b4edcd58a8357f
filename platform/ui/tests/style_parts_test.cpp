// Style parts: made only when something needs them, painting the face the control paints
// directly, hidden from form text and the form's components, and taken from a style book.
#include "platform/ui/desktop.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {
// Finding this colour inside a control's rectangle means that nothing was painted there.
constexpr TAlphaColor kFormColor = 0xFF336699;

struct Form {
  TForm form;
  Form() {
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    form.Fill()->SetKind(TBrushKind::Solid);
    form.Fill()->SetColor(kFormColor);
    form.Show();
  }
  template <class T>
  T* Add(float x, float y, float w, float h, const char* name) {
    // The form owns the control, so tests need not free it. The bounds come last, after the parent
    // is set.
    auto* c = new T(&form);
    c->SetName(QString::fromLatin1(name));
    c->SetParent(&form);
    c->SetBounds(x, y, w, h);
    return c;
  }
  // The grab covers just the control's rectangle, so pixel positions are relative to the control
  // wherever it sits on the form. RGB32 pixels have alpha 0xFF and compare directly with opaque
  // colour constants.
  QImage Shot(const TControl* c) {
    const QRect r = c->AbsoluteRect().toAlignedRect();
    return form.Peer()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
  }
};

// Images of different size give -1, which fails a test for 0 just as differing pixels do.
int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Every part at any depth.
QList<TControl*> AllParts(const TStyledControl* c) {
  // StyleParts gives the top parts, and the walk adds what is nested in them, each parent before
  // its children. The lambda is held in a std::function so that it can call itself.
  QList<TControl*> out;
  std::function<void(TControl*)> walk = [&](TControl* p) {
    out << p;
    for (TControl* k : p->ChildControls()) walk(k);
  };
  for (TControl* p : c->StyleParts()) walk(p);
  return out;
}

// Has the signature of a notify handler and ignores its data pointer. The sender is cast without a
// check, so it may be set on styled controls only. The parts are collected before the first one is
// hidden.
void HideAll(void*, TObject* sender) {
  for (TControl* p : AllParts(static_cast<TStyledControl*>(sender))) p->SetVisible(false);
}
}  // namespace

// A control of each painted kind, once painting directly and once through its parts, shows
// the same pixels (states included).
TEST(StyleParts, MaterialisedFacesPaintTheDirectPixels) {
  // Each case is a factory, because the same control has to be built twice, in two separate forms
  // at the same place.
  struct Case {
    const char* name;
    std::function<TStyledControl*(Form&, float y)> make;
  } cases[] = {
      {"button", [](Form& f, float y) { auto* b = f.Add<TButton>(10, y, 90, 26, "B"); b->SetText(QStringLiteral("OK")); return b; }},
      {"pressed button", [](Form& f, float y) { auto* b = f.Add<TButton>(10, y, 90, 26, "B"); b->SetText(QStringLiteral("Go")); b->SetIsPressed(true); return b; }},
      {"disabled speed button", [](Form& f, float y) { auto* b = f.Add<TSpeedButton>(10, y, 90, 26, "B"); b->SetText(QStringLiteral("Off")); b->SetEnabled(false); return b; }},
      {"transparent button", [](Form& f, float y) { auto* b = f.Add<TButton>(10, y, 90, 26, "B"); b->SetText(QStringLiteral("T")); b->SetStyleLookup(QStringLiteral("transparentstyle")); return b; }},
      {"panel", [](Form& f, float y) { return f.Add<TPanel>(10, y, 120, 60, "P"); }},
      {"tool bar", [](Form& f, float y) { auto* t = f.Add<TToolBar>(10, y, 120, 40, "T"); t->SetAlign(TAlignLayout::None); t->SetBounds(10, y, 120, 40); return t; }},
      {"label", [](Form& f, float y) { auto* l = f.Add<TLabel>(10, y, 120, 20, "L"); l->SetText(QStringLiteral("Name:")); return l; }},
      {"check box", [](Form& f, float y) { auto* c = f.Add<TCheckBox>(10, y, 120, 19, "C"); c->SetText(QStringLiteral("Keep")); c->SetIsChecked(true); return c; }},
      {"edit", [](Form& f, float y) { auto* e = f.Add<TEdit>(10, y, 120, 22, "E"); e->SetText(QStringLiteral("abc")); return e; }},
      {"transparent edit", [](Form& f, float y) { auto* e = f.Add<TEdit>(10, y, 120, 22, "E"); e->SetText(QStringLiteral("abc")); e->SetStyleLookup(QStringLiteral("transparentedit")); return e; }},
      {"memo", [](Form& f, float y) { auto* m = f.Add<TMemo>(10, y, 120, 60, "M"); m->SetText(QStringLiteral("one\ntwo")); return m; }},
  };
  for (const Case& c : cases) {
    Form direct, parts;
    TStyledControl* a = c.make(direct, 20);
    TStyledControl* b = c.make(parts, 20);
    // This one call is the difference between the two controls: b gets its parts, while a keeps
    // painting directly.
    b->NeedStyleLookup();
    // Without these two checks the comparison could pass with both controls painted the same way,
    // proving nothing.
    EXPECT_FALSE(a->HasStyleParts()) << c.name;
    ASSERT_TRUE(b->HasStyleParts()) << c.name;
    EXPECT_EQ(DifferentPixels(direct.Shot(a), parts.Shot(b)), 0) << c.name;
  }
}

TEST(StyleParts, FocusAndPressReachTheButtonParts) {
  Form f;
  auto* b = f.Add<TButton>(10, 10, 90, 26, "B");
  // Asking for a part is enough to make the button's parts. The pointer stays good through the
  // state changes below, which recolour the existing part instead of making a new one.
  auto* bg = dynamic_cast<TRectangle*>(b->FindStyleResource(QStringLiteral("background")));
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->Fill()->Color(), QvLook::kFace);
  b->SetIsPressed(true);
  EXPECT_EQ(bg->Fill()->Color(), QvLook::kFacePressed);
  b->SetIsPressed(false);
  EXPECT_EQ(bg->Fill()->Color(), QvLook::kFace);
  // The focus: the accent stroke on both paths, pixel for pixel.
  QApplication::setActiveWindow(f.form.Peer());
  // A second button of the same size, also without a caption, never gets parts, so it shows what
  // direct painting of the focus looks like.
  auto* direct = f.Add<TButton>(10, 50, 90, 26, "D");
  direct->SetFocus();
  ASSERT_TRUE(direct->IsFocused());
  // The shot has to be taken now, because focusing the other button takes the focus away from this
  // one.
  const QImage focusedDirect = f.Shot(direct);
  b->SetFocus();
  ASSERT_TRUE(b->IsFocused());
  EXPECT_EQ(bg->Stroke()->Color(), QvLook::kAccent);
  EXPECT_EQ(DifferentPixels(f.Shot(b), focusedDirect), 0);
  // Moving the focus away must bring the part's stroke back to the ordinary border colour.
  direct->SetFocus();
  EXPECT_EQ(bg->Stroke()->Color(), QvLook::kBorder);
  // A colour a handler chose stays.
  bg->Fill()->SetColor(0xFFFF0000);
  // The same press turned the fill to kFacePressed earlier. Now the fill holds a colour set from
  // outside, and the state change must not overwrite it.
  b->SetIsPressed(true);
  EXPECT_EQ(bg->Fill()->Color(), 0xFFFF0000u);
}

TEST(StyleParts, FindStyleResourceMakesInternalPartsTheFormNeverSees) {
  Form f;
  auto* b = f.Add<TButton>(10, 10, 90, 26, "Button1");
  b->SetText(QStringLiteral("Save"));
  auto* p = f.Add<TPanel>(10, 60, 100, 100, "Panel1");
  auto* e = f.Add<TEdit>(10, 170, 100, 22, "Edit1");
  auto* inner = new TLabel(&f.form);
  inner->SetName(QStringLiteral("Label1"));
  inner->SetParent(p);
  TFormText ft;
  // The text is taken while no control has parts and is compared with a second writing at the end.
  // Writing must not make parts either, which the next check confirms.
  const QString before = ft.Write(&f.form);
  EXPECT_FALSE(b->HasStyleParts());

  auto* background = b->FindStyleResource(QStringLiteral("background"));
  // Part names are matched whatever their case: the part is found as "text" elsewhere.
  auto* text = dynamic_cast<TText*>(b->FindStyleResource(QStringLiteral("TEXT")));
  ASSERT_TRUE(dynamic_cast<TRectangle*>(background));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text(), QStringLiteral("Save"));
  b->SetText(QStringLiteral("Saved"));
  EXPECT_EQ(text->Text(), QStringLiteral("Saved"));
  // The caption goes back to its first value, since otherwise the final comparison of form texts
  // would differ for a reason that has nothing to do with parts.
  b->SetText(QStringLiteral("Save"));
  EXPECT_EQ(b->FindStyleResource(QStringLiteral("nothing")), nullptr);
  // The part belongs to the button and not to the form, which fits with the form's FindComponent
  // not finding it below.
  EXPECT_EQ(background->Owner(), b);
  EXPECT_TRUE(IsInternalChild(background));
  EXPECT_TRUE(IsInternalChild(text));
  EXPECT_EQ(background->Index(), 0);  // after the button's own children (it has none)
  // Making the panel's parts must leave its real child alone: the label keeps the panel as its
  // parent and is not counted among the parts.
  p->NeedStyleLookup();
  e->NeedStyleLookup();
  EXPECT_EQ(inner->Parent(), p);
  EXPECT_EQ(p->StyleParts().size(), 1);
  EXPECT_EQ(f.form.FindComponent(QStringLiteral("background")), nullptr);
  // A part takes no hits, so the mouse reaches the button itself and not the face covering it.
  EXPECT_FALSE(static_cast<TControl*>(background)->HitTest());
  EXPECT_EQ(ft.Write(&f.form).toStdString(), before.toStdString());
}

TEST(StyleParts, AHandlerThatHidesThePartsHidesTheFace) {
  Form f;
  auto* b = f.Add<TButton>(10, 10, 90, 26, "B");
  b->SetText(QStringLiteral("Back"));
  const QImage face = f.Shot(b);
  // The point is 3 from the left edge at half height: past the border and clear of the centred
  // caption.
  EXPECT_EQ(face.pixel(3, 13), QvLook::kFace);
  b->OnApplyStyleLookup = TNotifyEvent::Make(&f, &HideAll);
  b->SetStyleLookup(QStringLiteral("buttonstyle"));  // the look applied again, the handler set
  ASSERT_TRUE(b->HasStyleParts());
  // The caption is a part too, so hiding all parts must leave the bare form colour at every pixel.
  const QImage bare = f.Shot(b);
  for (int y = 0; y < bare.height(); ++y)
    for (int x = 0; x < bare.width(); ++x) ASSERT_EQ(bare.pixel(x, y), kFormColor) << x << "," << y;
  // Fill and stroke None show nothing either.
  b->OnApplyStyleLookup = TNotifyEvent::Make(&f, [](void*, TObject* s) {
    auto* r = dynamic_cast<TShape*>(static_cast<TStyledControl*>(s)->FindStyleResource(QStringLiteral("background")));
    r->Fill()->SetKind(TBrushKind::None);
    r->Stroke()->SetKind(TBrushKind::None);
  });
  // Applying the look again makes fresh, visible parts before the new handler runs, so what
  // HideAll did is gone and just the background is emptied.
  b->ApplyStyleLookup();
  const QImage none = f.Shot(b);
  EXPECT_EQ(none.pixel(3, 13), kFormColor);
  EXPECT_EQ(none.pixel(1, 1), kFormColor);
  // The bare image is form colour throughout, so any difference has to come from the caption.
  EXPECT_NE(DifferentPixels(none, bare), 0);  // the caption still shows
}

TEST(StyleParts, SwitchingTheLookFreesAndRemakesTheParts) {
  Form f;
  auto* b = f.Add<TButton>(10, 10, 90, 26, "B");
  // The handler is a lambda without captures, so it reaches this counter through the data pointer.
  // It also checks that the parts exist by the time it is called.
  int applied = 0;
  b->OnApplyStyleLookup = TNotifyEvent::Make(&applied, [](void* d, TObject* s) {
    ++*static_cast<int*>(d);
    EXPECT_TRUE(static_cast<TStyledControl*>(s)->HasStyleParts());
  });
  b->NeedStyleLookup();
  EXPECT_EQ(applied, 1);
  b->NeedStyleLookup();  // already there: nothing
  EXPECT_EQ(applied, 1);
  // The count includes the parts. It must come out the same after each switch of look, because
  // parts left behind would make it grow.
  const int children = b->ChildrenCount();
  auto* old = dynamic_cast<TShape*>(b->FindStyleResource(QStringLiteral("background")));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Fill()->Kind(), TBrushKind::Solid);
  b->SetStyleLookup(QStringLiteral("TransparentStyle"));
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(b->ChildrenCount(), children);
  // The part is looked up again because the switch replaced it, and the earlier pointer must not
  // be used any more.
  auto* now = dynamic_cast<TShape*>(b->FindStyleResource(QStringLiteral("background")));
  ASSERT_TRUE(now);
  EXPECT_EQ(now->Fill()->Kind(), TBrushKind::None);
  // The names run empty, speedbuttonstyle, empty, speedbuttonstyle, empty. The empty name stands
  // for the class's default look, so the loop ends on the button's own.
  for (int i = 0; i < 5; ++i) b->SetStyleLookup(i % 2 ? QStringLiteral("speedbuttonstyle") : QString());
  EXPECT_EQ(b->ChildrenCount(), children);
  // A part freed from outside is forgotten, and the next look is whole again.
  TObject::Free(b->FindStyleResource(QStringLiteral("text")));
  // The default look has a background and a text part. With the text freed one is left, and
  // applying the look brings back both.
  EXPECT_EQ(b->StyleParts().size(), 1);
  b->ApplyStyleLookup();
  EXPECT_EQ(b->StyleParts().size(), 2);
  // An unknown name takes the class's default look.
  b->SetStyleLookup(QStringLiteral("nosuchstyle"));
  EXPECT_TRUE(dynamic_cast<TText*>(b->FindStyleResource(QStringLiteral("text"))));
}

TEST(StyleParts, NativeEditorsFollowTheBackgroundPart) {
  Form f;
  auto* e = f.Add<TEdit>(10, 10, 120, 22, "E");
  auto* m = f.Add<TMemo>(10, 40, 120, 60, "M");
  EXPECT_TRUE(e->LineEdit()->hasFrame());
  e->SetStyleLookup(QStringLiteral("transparentedit"));
  EXPECT_FALSE(e->LineEdit()->hasFrame());  // no parts: the name decides, as before
  m->SetStyleLookup(QStringLiteral("TransparentMemo"));
  EXPECT_EQ(m->TextEdit()->frameShape(), QFrame::NoFrame);
  e->SetStyleLookup(QString());
  // With parts made, the background part decides about the frame instead of the name. The default
  // one is filled, so the frame stays.
  e->NeedStyleLookup();
  EXPECT_TRUE(e->LineEdit()->hasFrame());
  // A hidden background takes the frame off; so does a background without a fill.
  e->OnApplyStyleLookup = TNotifyEvent::Make(&f, &HideAll);
  // Setting the handler changes nothing by itself; it runs when the look is applied.
  e->ApplyStyleLookup();
  EXPECT_FALSE(e->LineEdit()->hasFrame());
  m->OnApplyStyleLookup = TNotifyEvent::Make(&f, [](void*, TObject* s) {
    if (auto* r = dynamic_cast<TShape*>(static_cast<TStyledControl*>(s)->FindStyleResource(QStringLiteral("background"))))
      r->Fill()->SetKind(TBrushKind::None);
  });
  m->SetStyleLookup(QStringLiteral("memostyle"));
  EXPECT_FALSE(m->HasStyleParts());  // an editor paints itself: a handler alone makes no parts
  EXPECT_EQ(m->TextEdit()->frameShape(), QFrame::StyledPanel);
  // An explicit apply does make the parts, so the handler now runs, empties the background and
  // thereby removes the frame.
  m->ApplyStyleLookup();
  EXPECT_EQ(m->TextEdit()->frameShape(), QFrame::NoFrame);
  // Later changes to the part reach the editor too: its base takes a solid fill's colour.
  auto* background = dynamic_cast<TShape*>(m->FindStyleResource(QStringLiteral("background")));
  // The part is changed directly here, with no look applied afterwards, and the native editor must
  // still pick up both the frame and the colour.
  background->Fill()->SetKind(TBrushKind::Solid);
  background->Fill()->SetColor(0xFF102030);
  EXPECT_EQ(m->TextEdit()->frameShape(), QFrame::StyledPanel);
  EXPECT_EQ(m->TextEdit()->palette().color(QPalette::Base), ToQColor(0xFF102030));
  // With the handler cleared, applying the look leaves the built-in background as it is, and its
  // fill brings the frame back.
  m->OnApplyStyleLookup = TNotifyEvent{};
  m->ApplyStyleLookup();
  EXPECT_EQ(m->TextEdit()->frameShape(), QFrame::StyledPanel);
}

TEST(StyleParts, AStyleBookDefinesLooksAndMayGoFirst) {
  Form f;
  auto* book = new TStyleBook(&f.form);
  // The mixed case is deliberate for the test: the button's look is named "buttonstyle" and must
  // still find this one.
  TStyleDescription red{QStringLiteral("ButtonStyle"), {}};
  TStylePart background;
  background.StyleName = QStringLiteral("background");
  background.Fill(0xFFFF0000);
  red.Parts << background;
  book->SetStyle(red);
  TStylePart stripe;
  stripe.StyleName = QStringLiteral("stripe");
  // The stripe is docked to the left and 5 wide. This look has no background part, so the rest of
  // the control stays unpainted.
  stripe.Fill(0xFF00FF00).Place(TAlignLayout::Left, 5);
  book->SetStyle(TStyleDescription{QStringLiteral("stripestyle"), {stripe}});
  f.form.SetStyleBook(book);

  auto* b = f.Add<TButton>(10, 10, 90, 26, "B");  // joins a form whose book defines its look
  EXPECT_TRUE(b->HasStyleParts());
  EXPECT_EQ(f.Shot(b).pixel(45, 13), 0xFFFF0000u);
  auto* panel = f.Add<TPanel>(10, 50, 90, 40, "P");
  EXPECT_FALSE(panel->HasStyleParts());  // the book leaves the panel's look alone
  // Naming a look that the book defines makes the parts at once, without a call to
  // NeedStyleLookup.
  panel->SetStyleLookup(QStringLiteral("stripestyle"));
  ASSERT_TRUE(panel->HasStyleParts());
  // Column 2 lies inside the 5 wide stripe and column 20 beyond it, where the form shows through
  // instead of the panel's usual face.
  EXPECT_EQ(f.Shot(panel).pixel(2, 20), 0xFF00FF00u);
  EXPECT_EQ(f.Shot(panel).pixel(20, 20), kFormColor);

  // The book goes first; freed, the looks it gave are re-applied from the built-ins.
  TObject::Free(book);
  EXPECT_EQ(f.form.StyleBook(), nullptr);
  EXPECT_EQ(f.Shot(b).pixel(45, 13), QvLook::kFace);
  // A name no style has any more: the class's default.
  EXPECT_EQ(f.Shot(panel).pixel(20, 20), QvLook::kPanel);
}

TEST(StyleParts, BuiltinStylesCoverTheNamedLooks) {
  // The last name repeats an earlier one in another case, to show that built-in looks are found
  // whatever the case.
  for (const char* name : {"buttonstyle", "speedbuttonstyle", "transparentstyle", "editstyle", "transparentedit",
                           "memostyle", "transparentmemo", "labelstyle", "panelstyle", "toolbarstyle", "checkboxstyle",
                           "radiobuttonstyle", "switchstyle", "EditStyle"}) {
    const TStyleDescription* d = QvStyles::Builtin(QString::fromLatin1(name));
    ASSERT_TRUE(d) << name;
    EXPECT_FALSE(d->Parts.isEmpty()) << name;
    EXPECT_TRUE(d->FindPart(QStringLiteral("background"))) << name;
  }
  EXPECT_EQ(QvStyles::Builtin(QStringLiteral("nosuchstyle")), nullptr);
  // Any other styled class gets its default look with a background part.
  TForm form;
  // The form is never shown here; parts can be made without a visible window.
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  // A class that paints itself makes its parts only when asked for them.
  EXPECT_EQ(list->FindStyleResource(QStringLiteral("background")), nullptr);
  list->NeedStyleLookup();
  TFmxObject* part = list->FindStyleResource(QStringLiteral("background"));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->Parent(), list);  // not moved into the list's content
  // The default look's name follows from the class: TListBox gives "listboxstyle".
  EXPECT_EQ(list->ResourceName(), QStringLiteral("listboxstyle"));
}


TEST(StyleParts, NestedPartsArePlacedPaintedAndFreedWithTheirParent) {
  Form f;
  auto* book = new TStyleBook(&f.form);
  TStylePart frame;
  frame.StyleName = QStringLiteral("background");
  // The margins inset the frame by 2 on each side, so in a button of 60 x 30 it measures 56 x 26.
  frame.Fill(0xFF000080).Margins(2, 2, 2, 2);
  TStylePart glyph;
  glyph.StyleName = QStringLiteral("glyph");
  glyph.Fill(0xFF00FF00).Place(TAlignLayout::Center, 10, 10);
  frame.Children << glyph;
  book->SetStyle(TStyleDescription{QStringLiteral("nestedstyle"), {frame}});
  f.form.SetStyleBook(book);
  auto* b = f.Add<TButton>(10, 10, 60, 30, "B");
  b->SetStyleLookup(QStringLiteral("nestedstyle"));
  auto* g = dynamic_cast<TControl*>(b->FindStyleResource(QStringLiteral("glyph")));
  ASSERT_TRUE(g);
  // A nested part is owned by the part around it, so it goes when that part is freed and does not
  // count among the button's own components.
  EXPECT_EQ(g->Owner(), g->Parent());
  // The glyph is centred in the frame: 2 + (56 - 10) / 2 = 25 across and 2 + (26 - 10) / 2 = 10
  // down, added to the button's place at (10, 10).
  EXPECT_EQ(g->LocalToAbsolute(QPointF(0, 0)), QPointF(10 + 25, 10 + 10));
  const QImage shot = f.Shot(b);
  EXPECT_EQ(shot.pixel(30, 15), 0xFF00FF00u);
  EXPECT_EQ(shot.pixel(5, 5), 0xFF000080u);
  EXPECT_EQ(shot.pixel(1, 1), kFormColor);  // the margin
  b->SetBounds(10, 10, 80, 30);              // placed again with the host
  // At a width of 80 the frame is 76 wide, so the glyph moves to 2 + (76 - 10) / 2 = 35. The
  // height is unchanged, and so is its y.
  EXPECT_EQ(g->LocalToAbsolute(QPointF(0, 0)), QPointF(10 + 35, 10 + 10));
  // This count includes the frame but not the glyph. The built-in look then puts two parts in
  // place of one, hence the single extra component expected below; a leftover frame would make it
  // two.
  const int components = b->ComponentCount();
  b->SetStyleLookup(QString());  // the book has no buttonstyle: the built-in one, nothing left over
  EXPECT_EQ(b->FindStyleResource(QStringLiteral("glyph")), nullptr);
  EXPECT_EQ(b->ComponentCount(), components + 1);  // background and text in place of the frame
}
