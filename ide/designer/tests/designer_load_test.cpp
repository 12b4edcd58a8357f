/*
 * Puts form text into a document, loads it into the designer and compares the surface, the edit
 * form and the saved text with what was read. SetDesign or Doc fills the text, Load builds the
 * form from it, and Save gives back the text to compare. Event lines are also checked through
 * Events, because a load stores them as bindings beside the form text. For texts that must fail,
 * the tests check that Load throws and the designer stays unloaded, and in several cases that Save
 * still gives the old text. After a text change Load has to run again before the designer can
 * write its own state.
 */
#include "designer_fixture.h"

#include "components/catalog/standins.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/timer.h"

#include <QWidget>

namespace {

TEST_F(DesignerTest, TemplateRoundTripsByteForByte) {
  SetDesign(FormDesignTemplate("Form1"));
  const QString before = Design();
  Load();
  EXPECT_TRUE(Designer->Loaded());
  EXPECT_EQ(Save(), before);
  // The second save has to match as well, so saving must not alter the state that the next save
  // reads.
  EXPECT_EQ(Save(), before);
}

TEST_F(DesignerTest, EmptyDesignTextLoadsAnEmptyFormNamedAfterTheUnit) {
  // With no form text the object name comes from the unit name and the class from that name with a
  // T in front: Main gives TMain.
  Doc.Name = "Main";
  Load();
  EXPECT_EQ(Designer->Surface()->Width(), 360);
  EXPECT_EQ(Designer->Surface()->Height(), 240);
  const QString text = Save();
  EXPECT_TRUE(text.startsWith("object Main: TMain\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("  ClientHeight = 240\r\n"));
  EXPECT_TRUE(text.contains("  ClientWidth = 360\r\n"));
}

TEST_F(DesignerTest, RootClassComesFromTextDirectiveOrName) {
  // Tablo already has a letter after its T and is used unchanged, while in T1 a digit follows, so
  // it gets another T and becomes TT1. In the last row the unit name alone would give TMain, so
  // TMainForm shows that the directive in the code goes before the name.
  struct Case {
    const char* Name;
    const char* Code;
    const char* Expected;
  } cases[] = {
      {"Tablo", "", "Tablo"},
      {"Main", "", "TMain"},
      {"T1", "", "TT1"},
      {"Main", "//{$FORM TMainForm, Main.dfm}\r\n", "TMainForm"},
  };
  for (const Case& c : cases) {
    Doc.Name = c.Name;
    Doc.ContentCod().SetText(c.Code);
    // The form text is emptied on every pass, so the class cannot come from an object line and has
    // to come from the directive or the unit name.
    Doc.ContentDes().Clear();
    Load();
    EXPECT_EQ(Designer->ResolveRootClassName(), c.Expected) << c.Name;
  }
}

TEST_F(DesignerTest, UnregisteredRootClassStillLoadsAndKeepsItsName) {
  SetDesign(Crlf({"object Form1: TMyForm", "  Caption = 'Form1'", "  ClientHeight = 240", "  ClientWidth = 360", "end"}));
  Load();
  EXPECT_TRUE(Save().startsWith("object Form1: TMyForm\r\n"));
}

TEST_F(DesignerTest, EventLinesMoveToBindingsAndBack) {
  SetDesign(Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 240", "  ClientWidth = 360",
                  "  object Button1: TqvButton", "    OnClick = Button1Click", "    Position.X = 40.000000000000000000",
                  "    Position.Y = 40.000000000000000000", "    Text = 'Button1'", "  end", "end"}));
  Load();
  // A binding is stored as component, dot, event and handler on one line, so it finds its object
  // by name and not by its place in the text.
  EXPECT_EQ(Events(), "Button1.OnClick = Button1Click\r\n");
  const QString text = Save();
  // On save the event line goes back directly under its object line, ahead of the Position and
  // Text properties.
  EXPECT_TRUE(text.contains("  object Button1: TqvButton\r\n    OnClick = Button1Click\r\n")) << text.toStdString();
}

TEST_F(DesignerTest, SurfaceMinimumsApplyOnReload) {
  SetDesign(FormDesignTemplate("Form1"));
  Load();
  // Both values lie below what a load accepts for the surface. SetBounds still takes them, and the
  // save writes the width of 100.5 as the whole number 100.
  Designer->Surface()->SetBounds(12, 12, 100.5f, 79);
  const QString text = Save();
  EXPECT_TRUE(text.contains("  ClientHeight = 79\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("  ClientWidth = 100\r\n"));
  Load();
  // Reading 100 x 79 back gives a surface of 360 x 240, so the lower limit acts while loading and
  // not while resizing or saving.
  EXPECT_EQ(Designer->Surface()->Width(), 360);
  EXPECT_EQ(Designer->Surface()->Height(), 240);
}

TEST_F(DesignerTest, FailedLoadLeavesTheDesignerUnloadedAndTheTextUntouched) {
  SetDesign(Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 240", "  ClientWidth = 360",
                  "  object Button1: TqvButton", "    OnClick = Button1Click", "    Position.X = 'wide'", "  end",
                  "end"}));
  // This binding is there before the load and names a component the form text lacks. Button1's
  // OnClick is taken out of the text while reading, so the check on Events below shows that a
  // failed read does not replace the stored bindings.
  Doc.ContentEvents().SetText("Other.OnClick = Keep\r\n");
  const QString before = Design();
  try {
    Load();
    FAIL() << "no error";
  } catch (const EQuorvelException& e) {
    // Line 7 of the document's text (the event line above it was taken out before reading).
    EXPECT_TRUE(e.Message().startsWith("Failed to load form DFM (Form1): Line 7")) << e.Message().toStdString();
  }
  EXPECT_FALSE(Designer->Loaded());
  // After the failure no half-built form stays behind: the edit form is null and Button1 is not on
  // the surface, although its object line was read before the bad value.
  EXPECT_EQ(Designer->EditForm(), nullptr);
  EXPECT_EQ(Designer->Surface()->ChildrenCount(), 1);  // the background only
  // A save from an unloaded designer must leave the document as it is. Writing an empty form here
  // would destroy the text the user still has to correct.
  EXPECT_EQ(Save(), before);
  EXPECT_EQ(Events(), "Other.OnClick = Keep\r\n");
  // Without a form these calls answer with an empty text, null or false instead of throwing, so
  // callers can make them in the unloaded state.
  EXPECT_EQ(Designer->ComponentToDfmText(nullptr), "");
  EXPECT_EQ(Designer->PlaceControl("TqvButton", {40, 40}), nullptr);
  EXPECT_FALSE(Designer->PasteAt({10, 10}));
}

TEST_F(DesignerTest, SyntaxErrorNamesTheLine) {
  SetDesign(Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientWidth = = 3", "end"}));
  // The second equals sign breaks the grammar itself, unlike the wrong value type in the test
  // above, and ends in the same exception type.
  EXPECT_THROW(Load(), EQuorvelException);
  EXPECT_FALSE(Designer->Loaded());
}

TEST_F(DesignerTest, ARootNameThatIsNoIdentifierIsALoadError) {
  // The three names break the identifier rule in different ways: a NUL inside, a digit in front
  // and a hyphen. QStringLiteral keeps the NUL as a character, where a QString made from a plain C
  // string would end at F.
  for (const QString& name : {QStringLiteral("F\u0000x"), QStringLiteral("1Form"), QStringLiteral("Form-1")}) {
    SetDesign(QStringLiteral("object ") + name + QStringLiteral(": TForm1\r\n  Caption = 'x'\r\nend\r\n"));
    const QString before = Design();
    try {
      Load();
      // ADD_FAILURE lets the loop go on to the next name, where FAIL would leave the whole test.
      ADD_FAILURE() << "loaded";
    } catch (const EQuorvelException& e) {
      // The name in brackets is the document's and not the one from the object line, so the
      // message stays readable even when the form's own name is broken.
      EXPECT_TRUE(e.Message().startsWith("Failed to load form DFM (Form1): ")) << e.Message().toStdString();
    }
    EXPECT_FALSE(Designer->Loaded());
    EXPECT_EQ(Save(), before);
  }
  // A first line the header test does not take (a control character after "object") must not
  // make the first child the form.
  SetDesign(QStringLiteral("object\u0001 Form1: TForm1\r\n  object B: TqvButton\r\n  end\r\nend\r\n"));
  const QString before = Design();
  try {
    Load();
    ADD_FAILURE() << "loaded";
  } catch (const EQuorvelException& e) {
    EXPECT_EQ(e.Message(), "Failed to load form DFM (Form1): Line 1: the form text does not start with the form's "
                           "object line");
  }
  EXPECT_FALSE(Designer->Loaded());
  // The refused text, control character included, is still what the document holds.
  EXPECT_EQ(Save(), before);
}

TEST_F(DesignerTest, ATextChangedBehindTheDesignerWins) {
  SetDesign(FormDesignTemplate("Form1"));
  Load();
  Designer->PlaceControl("TqvButton", {40, 40});
  const QString edited = Crlf({"object Form1: TForm1", "  Caption = 'typed'", "end"});
  SetDesign(edited);
  // The button placed above is given up. Save returns the typed text exactly, without the button
  // and without adding size lines the text does not have.
  EXPECT_EQ(Save(), edited);
  TIDEDocument other;
  other.Name = "Form2";
  // Form2 was never loaded into this designer, and saving to it leaves its form text empty instead
  // of filling it with Form1's design.
  Designer->SaveToDocument(&other);
  EXPECT_EQ(other.ContentDes().Text(), "");
}

TEST_F(DesignerTest, RefusedClassesAreKeptWithTheirEventLines) {
  const QString text = Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 240",
                             "  ClientWidth = 360", "  object Timer1: TTimer", "    OnTimer = Timer1Timer",
                             "    Interval = 500", "  end", "end"});
  SetDesign(text);
  Load();
  EXPECT_EQ(Events(), "Timer1.OnTimer = Timer1Timer\r\n");
  // No live timer may exist on the edit form, since its class is refused there. The block is
  // carried as text instead, which is why the save below still returns every line of it.
  for (int i = 0; i < Designer->EditForm()->ComponentCount(); ++i)
    EXPECT_FALSE(dynamic_cast<TTimer*>(Designer->EditForm()->Components(i)));
  EXPECT_EQ(Save(), text);
  // Names of kept blocks count as taken, and case does not matter. Otherwise a new control could
  // be called timer1 and share the binding that belongs to the kept Timer1.
  EXPECT_TRUE(Designer->NameInUse("timer1"));
}

TEST_F(DesignerTest, ControlVisibilityRoundTrips) {
  const QString text = Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 240",
                             "  ClientWidth = 360", "  object qvButton1: TqvButton", "    Position.X = 8.000000000000000000",
                             "    Visible = False", "  end", "end"});
  SetDesign(text);
  Load();
  // The input gives only some of the button's properties, and a save may write more. The round
  // trip is therefore measured from the first save to the second and not against the input.
  const QString saved = Save();
  EXPECT_TRUE(saved.contains("    Visible = False\r\n")) << saved.toStdString();
  Load();
  EXPECT_EQ(Save(), saved);
}

TEST_F(DesignerTest, LimitsRefuseTheText) {
  const char* bad[] = {
      "  ClientWidth = 20000",
      "  object B: TqvButton\r\n    Position.X = 2000000\r\n  end",
      "  object B: TqvButton\r\n    Size.Width = 1E300\r\n  end",
  };
  // Each value stands alone in an otherwise valid form, so a refusal can come only from that line.
  // All three are finite numbers that are too large for a width, a position or a size.
  for (const char* line : bad) {
    SetDesign(QStringLiteral("object Form1: TForm1\r\n%1\r\nend\r\n").arg(QString::fromUtf8(line)));
    EXPECT_THROW(Load(), EQuorvelException) << line;
    EXPECT_FALSE(Designer->Loaded());
  }
  QString many = "object Form1: TForm1\r\n";
  // The buttons alone number kMaxDesignObjects, so the form's own object is the one that passes
  // the limit.
  for (int i = 0; i < kMaxDesignObjects; ++i) many += QStringLiteral("  object B%1: TqvButton\r\n  end\r\n").arg(i);
  SetDesign(many + "end\r\n");
  try {
    Load();
    FAIL();
  } catch (const EQuorvelException& e) {
    EXPECT_TRUE(e.Message().contains("more than 10000 objects")) << e.Message().toStdString();
  }
}

TEST_F(DesignerTest, UnknownLinesSurviveSave) {
  const QString text = Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 240",
                             "  ClientWidth = 360", "  object qvButton1: TqvButton", "    Gizmo = 12",
                             "    Buddy.Link = Nobody", "  end", "end"});
  SetDesign(text);
  Load();
  const QString saved = Save();
  // Lines the button has no property for are kept in their order and written after its known
  // properties, just before its end line. Buddy.Link names no existing component and is kept the
  // same way.
  EXPECT_TRUE(saved.contains("    Gizmo = 12\r\n    Buddy.Link = Nobody\r\n  end\r\nend\r\n")) << saved.toStdString();
  Load();
  EXPECT_EQ(Save(), saved);
}

// The read controls move from the edit form to the surface in order, and the form keeps a
// hidden window of its own, of the size it was read with.
TEST_F(DesignerTest, LoadedControlsMoveToTheSurfaceAndTheFormKeepsItsWindow) {
  SetDesign(Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 300", "  ClientWidth = 500",
                  "  object A: TqvButton", "  end", "  object B: TQvPanel", "    object C: TqvButton", "    end", "  end",
                  "  object D: TqvLabel", "  end", "end"}));
  Load();
  QStringList onSurface;
  // C is absent from this list because it stays a child of the panel B. Only the direct children
  // of the form change their parent.
  for (TComponent* c : Designer->DesignChildren(Designer->EditForm())) onSurface << c->Name();
  EXPECT_EQ(onSurface, QStringList({"A", "B", "D"}));
  EXPECT_EQ(Designer->EditForm()->ChildrenCount(), 0);
  QWidget* peer = Designer->EditForm()->Peer();
  EXPECT_TRUE(peer->isWindow());
  EXPECT_FALSE(peer->isVisible());
  EXPECT_EQ(Designer->EditForm()->ClientWidth(), 500);
  EXPECT_EQ(Designer->EditForm()->ClientHeight(), 300);
  // The form no longer has child controls, but it still owns the components, so even the nested C
  // is found by name through it.
  auto* c = dynamic_cast<TControl*>(Designer->EditForm()->FindComponent(QStringLiteral("C")));
  ASSERT_TRUE(c);
  // C was never moved itself. Its widget is in the surface's window because B took its whole
  // subtree along.
  EXPECT_EQ(c->Peer()->window(), Designer->Surface()->Peer()->window());
}

// Anchor distances are the ones of the text, whatever size the surface had before: a form of
// another size than the one loaded before (or than a fresh surface) keeps its controls' bounds
// on load, saves them back as read and keeps the text's distances on a later resize.
TEST_F(DesignerTest, AnchoredControlsKeepTheTextsDistancesAcrossFormsOfOtherSizes) {
  const QString text = Crlf({"object Form1: TForm1",
                             "  Caption = 'Form1'",
                             "  ClientHeight = 480",
                             "  ClientWidth = 640",
                             "  object Fill: TQvPanel",
                             "    Anchors = [akLeft, akTop, akRight, akBottom]",
                             "    Position.X = 8",
                             "    Position.Y = 8",
                             "    Size.Width = 624",
                             "    Size.Height = 400",
                             "    Size.PlatformDefault = False",
                             "  end",
                             "  object Corner: TqvButton",
                             "    Anchors = [akRight, akBottom]",
                             "    Position.X = 532",
                             "    Position.Y = 440",
                             "    Size.Width = 100",
                             "    Size.Height = 32",
                             "    Size.PlatformDefault = False",
                             "    TextSettings.HorzAlign = Center",
                             "  end",
                             "end"});
  const auto bounds = [this](const char* name) {
    auto* c = dynamic_cast<TControl*>(Designer->EditForm()->FindComponent(QString::fromUtf8(name)));
    // A missing control gives an empty rectangle, so the comparison fails with a readable message
    // instead of following a null pointer.
    return c ? c->BoundsRect() : QRectF();
  };
  const auto expectTextBounds = [&] {
    EXPECT_EQ(bounds("Fill"), QRectF(8, 8, 624, 400));
    EXPECT_EQ(bounds("Corner"), QRectF(532, 440, 100, 32));
  };

  for (const char* previous : {"small", "large", "none"}) {
    SCOPED_TRACE(previous);
    // Each pass starts with a new designer, so no surface size is left from the pass before. For
    // "none" the text is then the first thing this surface loads.
    Designer = std::make_unique<TIDEDesigner>(nullptr);
    Designer->SetCatalog(&Catalog);
    Designer->AttachHost(Host.get());
    if (QByteArray(previous) == "small") {
      SetDesign(FormDesignTemplate("Form1"));
      Load();
    } else if (QByteArray(previous) == "large") {
      SetDesign(Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 900", "  ClientWidth = 1200",
                      "end"}));
      Load();
    }
    SetDesign(text);
    Load();
    ASSERT_TRUE(Designer->Loaded());
    EXPECT_EQ(Designer->Surface()->Width(), 640);
    EXPECT_EQ(Designer->Surface()->Height(), 480);
    expectTextBounds();
    // The numbers come back as they were typed, 8 and not 8 with a row of zeros, so loading must
    // not count as a change of position or size.
    EXPECT_EQ(Save(), text);

    // The distances to the right and bottom edges stay those of the text.
    Designer->Surface()->SetBounds(12, 12, 700, 520);
    // At 640 x 480 Fill leaves 640 - 8 - 624 = 8 on the right and 480 - 8 - 400 = 72 at the
    // bottom. At 700 x 520 the same distances give a width of 700 - 8 - 8 = 684 and a height of
    // 520 - 8 - 72 = 440.
    EXPECT_EQ(bounds("Fill"), QRectF(8, 8, 684, 440));
    // Corner has no left or top anchor, so it moves and keeps its size. With 8 to the right and 8
    // below, its place is 700 - 8 - 100 = 592 and 520 - 8 - 32 = 480.
    EXPECT_EQ(bounds("Corner"), QRectF(592, 480, 100, 32));
    Designer->Surface()->SetBounds(12, 12, 640, 480);
    expectTextBounds();
    // Going back to the form's own size restores the bounds without rounding drift, and with them
    // the exact text.
    EXPECT_EQ(Save(), text);
  }

  // A new host gets a fresh surface: the controls move onto it at the form's size.
  TForm other(nullptr);
  other.SetBounds(0, 0, 800, 600);
  Designer->AttachHost(&other);
  // The surface takes the form's width of 640 and not the 800 of its new host. Anchors measured
  // against any other size would shift Corner in the resize below.
  EXPECT_EQ(Designer->Surface()->Width(), 640);
  expectTextBounds();
  Designer->Surface()->SetBounds(12, 12, 700, 520);
  EXPECT_EQ(bounds("Corner"), QRectF(592, 480, 100, 32));
  Designer->Surface()->SetBounds(12, 12, 640, 480);
  EXPECT_EQ(Save(), text);
  // The designer goes first, while the host that carries its surface still exists. The local form
  // ends with this function, before the fixture's members do.
  Designer.reset();
}

}  // namespace
