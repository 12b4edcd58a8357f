// The design-text sanitizer: which lines go, at which depth.
#include "ide/model/designtext.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// Tests the removal of unwanted property lines from form design text, and the matching check for
// single property names. SanitizeDesignText changes its list in place, so this helper copies the
// lines in, runs it and returns what is left. What goes depends on whether a property belongs to
// the root object or to a control inside it.
QStringList Sanitized(const QStringList& lines)
{
  TStringList list;
  for (const QString& l : lines)
    list.Add(l);
  SanitizeDesignText(list);
  QStringList out;
  for (int i = 0; i < list.Count(); ++i)
    out << list[i];
  return out;
}

TEST(DesignText, RootLinesEventsAndControlBlocks)
{
  // Visible goes at the root but stays in the button, while event lines go at both depths.
  // "Online" stays because a small letter follows "On", and the caption because only its value
  // looks like an event.
  const QStringList in{
      "object Form1: TForm1",
      "  Left = 0",
      "  Top = 0",
      "  Visible = False",
      "  ClientWidth = 360",
      "  FormFactor.Width = 320",
      "  FormFactor.Devices = [Desktop]",
      "  DesignerMasterStyle = 0",
      "  OnCreate = FormCreate",
      "  object Button1: TButton",
      "    Visible = False",
      "    TabOrder = 3",
      "    Position.X = 10",
      "    OnClick = Button1Click",
      "    Caption = 'On=Off'",
      "    Online = True",
      "    TabStopX = 1",
      "  end",
      "end",
  };
  const QStringList out{
      "object Form1: TForm1", "  ClientWidth = 360", "  object Button1: TButton", "    Visible = False",
      "    Position.X = 10",   "    Caption = 'On=Off'", "    Online = True",     "  end",
      "end",
  };
  EXPECT_EQ(Sanitized(in), out);
}

TEST(DesignText, EmptyAndAllRemovable)
{
  EXPECT_TRUE(Sanitized({}).isEmpty());
  // The last line has no equals sign and still goes, and no object line is needed around them.
  EXPECT_TRUE(Sanitized({"Left = 1", "  TabOrder = 2", "BorderStyle None"}).isEmpty());
}

TEST(DesignText, DroppedInspectorRows)
{
  // Visible appears twice with opposite answers, so the name alone does not decide. TabStopX shows
  // that names which merely begin with TabStop are dropped too.
  struct TCase {
    const char* Name;
    bool Root, Dropped;
  } cases[] = {
      {"TabOrder", false, true}, {"Position", true, true},     {"Position.X", false, false},
      {"Left", true, true},      {"Visible", true, true},      {"Visible", false, false},
      {"FormFactor.Width", true, true}, {"ClientWidth", true, false}, {"TabStopX", false, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsDroppedDesignProperty(QString::fromLatin1(c.Name), c.Root), c.Dropped) << c.Name << " " << c.Root;
}

}  // namespace
