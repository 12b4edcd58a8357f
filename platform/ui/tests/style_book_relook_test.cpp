// A form's style book and the controls already on the form: setting, changing, clearing or
// freeing the book re-applies the looks it touches, and ClearStyles takes what code put in.
#include "platform/ui/brushobject.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QImage>
#include <utility>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
constexpr TAlphaColor kFormColor = 0xFF336699;

struct Form {
  TForm form;
  Form() {
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    form.Fill()->SetKind(TBrushKind::Solid);
    form.Fill()->SetColor(kFormColor);
    form.Show();
  }
  template <class T>
  T* Add(float x, float y, float w, float h) {
    auto* c = new T(&form);
    c->SetParent(&form);
    c->SetBounds(x, y, w, h);
    return c;
  }
  // The colour at (x, y) of `c`, in its own coordinates.
  TAlphaColor At(const TControl* c, int x, int y) {
    const QRect r = c->AbsoluteRect().toAlignedRect();
    return form.Peer()->grab(r).toImage().convertToFormat(QImage::Format_RGB32).pixel(x, y);
  }
};

TStyleDescription Filled(const char* name, TAlphaColor color) {
  TStylePart background;
  background.StyleName = QStringLiteral("background");
  background.Fill(color);
  return TStyleDescription{QString::fromLatin1(name), {background}};
}

const TText* TextPart(const TStyledControl* c) { return dynamic_cast<const TText*>(c->FindStyleResource(QStringLiteral("text"))); }
}  // namespace

TEST(StyleBookRelook, ControlsAlreadyOnTheFormFollowTheBookSetChangedRemovedAndFreed) {
  Form f;
  auto* button = f.Add<TButton>(10, 10, 90, 26);
  auto* panel = f.Add<TPanel>(10, 60, 90, 40);
  const TAlphaColor builtin = f.At(button, 45, 13);
  EXPECT_EQ(builtin, QvLook::kFace);
  EXPECT_FALSE(button->HasStyleParts());

  auto* book = new TStyleBook(&f.form);
  book->SetStyle(Filled("ButtonStyle", 0xFFFF0000));
  EXPECT_EQ(f.At(button, 45, 13), builtin);  // not the form's book yet
  f.form.SetStyleBook(book);
  EXPECT_TRUE(button->HasStyleParts());
  EXPECT_EQ(f.At(button, 45, 13), 0xFFFF0000u);
  EXPECT_FALSE(panel->HasStyleParts());  // a look the book does not define is left alone

  // The book's styles change under the form.
  book->SetStyle(Filled("buttonstyle", 0xFF00FF00));
  EXPECT_EQ(f.At(button, 45, 13), 0xFF00FF00u);
  book->RemoveStyle(QStringLiteral("BUTTONSTYLE"));
  EXPECT_EQ(f.At(button, 45, 13), builtin);
  book->SetStyle(Filled("buttonstyle", 0xFFFF0000));
  EXPECT_EQ(f.At(button, 45, 13), 0xFFFF0000u);

  // The book taken off the form and set again.
  f.form.SetStyleBook(nullptr);
  EXPECT_EQ(f.At(button, 45, 13), builtin);
  f.form.SetStyleBook(book);
  EXPECT_EQ(f.At(button, 45, 13), 0xFFFF0000u);

  // Freed: the built-in look again, nothing left pointing at the book.
  TObject::Free(book);
  EXPECT_EQ(f.form.StyleBook(), nullptr);
  EXPECT_EQ(f.At(button, 45, 13), builtin);
  EXPECT_EQ(f.At(panel, 45, 20), QvLook::kPanel);
}

TEST(StyleBookRelook, ABookOnSeveralFormsAndItsTextSettingsReachTheTextParts) {
  Form a, b;
  auto* ba = a.Add<TButton>(10, 10, 90, 26);
  auto* bb = b.Add<TButton>(10, 10, 90, 26);
  TStyleBook book;  // owned by neither form: freed after them
  a.form.SetStyleBook(&book);
  b.form.SetStyleBook(&book);
  book.SetStyle(Filled("buttonstyle", 0xFF0000FF));
  EXPECT_EQ(a.At(ba, 45, 13), 0xFF0000FFu);
  EXPECT_EQ(b.At(bb, 45, 13), 0xFF0000FFu);

  // The book's style has no text part: the built-in one, with the book's text settings.
  book.SetStyle(*QvStyles::Builtin(QStringLiteral("buttonstyle")));
  ASSERT_TRUE(TextPart(ba));
  TTextSettings look;
  look.SetFontColor(0xFF123456);
  book.SetStyleTextSettings(QStringLiteral("buttonstyle"), &look);
  EXPECT_EQ(TextPart(ba)->TextSettings()->FontColor(), 0xFF123456u);
  EXPECT_EQ(TextPart(bb)->TextSettings()->FontColor(), 0xFF123456u);
  const TAlphaColor own = ba->TextSettings()->FontColor();
  b.form.SetStyleBook(nullptr);
  EXPECT_EQ(TextPart(bb)->TextSettings()->FontColor(), own);
  book.SetStyleTextSettings(QStringLiteral("buttonstyle"), nullptr);
  EXPECT_EQ(TextPart(ba)->TextSettings()->FontColor(), own);
}

TEST(StyleBookRelook, AHandlerFreeingAControlWhileTheLooksAreReappliedLosesNothing) {
  Form f;
  auto* first = f.Add<TButton>(10, 10, 90, 26);
  auto* second = f.Add<TButton>(10, 50, 90, 26);
  struct Victim {
    TButton* Second;
  } victim{second};
  first->OnApplyStyleLookup = TNotifyEvent::Make(&victim, [](void* d, TObject*) {
    auto* v = static_cast<Victim*>(d);
    if (v->Second) TObject::Free(std::exchange(v->Second, nullptr));
  });
  TStyleBook book;
  book.SetStyle(Filled("buttonstyle", 0xFFFF0000));
  f.form.SetStyleBook(&book);
  EXPECT_EQ(victim.Second, nullptr);
  EXPECT_EQ(f.At(first, 45, 13), 0xFFFF0000u);
  f.form.SetStyleBook(nullptr);
}

// ClearStyles takes the book's data set by code (text settings, styles, the brush resources
// SetBrushResource made); brush objects placed in the book from form text are the form's.
TEST(StyleBookRelook, ClearStylesTakesWhatCodePutInAndLeavesTheFormsBrushObjects) {
  Form f;
  auto* book = new TStyleBook(&f.form);
  auto* fromText = new TBrushObject(&f.form);
  fromText->SetName(QStringLiteral("BrushObject1"));
  fromText->SetStyleName(QStringLiteral("edge"));
  fromText->SetParent(book);
  const TBrush red(TBrushKind::Solid, 0xFFFF0000);
  book->SetBrushResource(QStringLiteral("accent"), &red);
  book->SetStyle(Filled("buttonstyle", 0xFF00FF00));
  TTextSettings look;
  book->SetStyleTextSettings(QStringLiteral("labelstyle"), &look);
  f.form.SetStyleBook(book);
  auto* shape = f.Add<TRectangle>(10, 100, 40, 40);
  shape->Stroke()->SetKind(TBrushKind::None);
  shape->Fill()->SetKind(TBrushKind::Resource);
  shape->Fill()->SetResource(QStringLiteral("accent"));
  auto* button = f.Add<TButton>(10, 10, 90, 26);
  EXPECT_EQ(f.At(shape, 20, 20), 0xFFFF0000u);
  EXPECT_EQ(f.At(button, 45, 13), 0xFF00FF00u);

  book->ClearStyles();
  EXPECT_EQ(book->Style(QStringLiteral("buttonstyle")), nullptr);
  EXPECT_EQ(book->StyleTextSettings(QStringLiteral("labelstyle")), nullptr);
  EXPECT_EQ(book->FindBrushObject(QStringLiteral("accent")), nullptr);
  EXPECT_EQ(book->FindBrushObject(QStringLiteral("edge")), fromText);
  EXPECT_EQ(f.form.FindComponent(QStringLiteral("BrushObject1")), fromText);
  EXPECT_EQ(f.At(shape, 20, 20), kFormColor);  // the name is found nowhere now
  EXPECT_EQ(f.At(button, 45, 13), QvLook::kFace);
  // Set again after clearing: a brush object of its own again.
  book->SetBrushResource(QStringLiteral("accent"), &red);
  EXPECT_EQ(f.At(shape, 20, 20), 0xFFFF0000u);
}
