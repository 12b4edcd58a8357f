// Unit rewrites: line breaks, AddItem, stack redaction, form events, directives, error lines
// and the line map.
#include "runtime/core/line_map.h"
#include "runtime/core/source_rewrites.h"
#include "runtime/core/tests/test_support.h"

TEST(SourceRewrites, NormalizeLineBreaksAndAddItem) {
  // All three kinds of line break become CR LF, and an existing pair is kept as one break, not
  // doubled.
  EXPECT_EQ(Qv::NormalizeScriptSource("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
  // Blanks around the dot and before the parenthesis are matched too and vanish in the result.
  EXPECT_EQ(Qv::NormalizeScriptSource("L.Items . Add ('x');"), "L.AddItem('x');");
  EXPECT_EQ(Qv::NormalizeScriptSource("L.ITEMS.add('x');"), "L.AddItem('x');");
  // Strings and comments are left alone.
  EXPECT_EQ(Qv::NormalizeScriptSource("s := '.Items.Add(';\n// L.Items.Add(\n"),
            "s := '.Items.Add(';\r\n// L.Items.Add(\r\n");
}

TEST(SourceRewrites, RedactStackContent) {
  EXPECT_EQ(Qv::RedactStackContent("plain"), "plain");
  // Only the dump is replaced. The position row after it has to survive, since it tells the reader
  // where the error was.
  EXPECT_EQ(Qv::RedactStackContent("Boom. Stack content is: [Integer:3].\r\nSource position: 7,1"),
            "Boom. Stack content is: [REDACTED].\r\nSource position: 7,1");
  // Without a position row the text ends at the marker, and the full stop is added even though the
  // input had none.
  EXPECT_EQ(Qv::RedactStackContent("Boom. Stack content is: [secret]"), "Boom. Stack content is: [REDACTED].");
  // A position before the dump is not repeated.
  EXPECT_EQ(Qv::RedactStackContent("Source position: 1,1 Stack content is: x"),
            "Source position: 1,1 Stack content is: [REDACTED].");
}

TEST(SourceRewrites, ExtractDfmEventsChildAndForm) {
  const QString dfm =
      "object Form1: TForm1\n"
      "  OnShow = FormShow\n"
      "  object Button1: TButton\n"
      "    Text = 'Go'\n"
      "    OnClick = Button1Click\n"
      "  end\n"
      "  SaveEvents.Strings = (\n"
      "    'Old.OnClick=Gone'\n"
      "  )\n"
      "end\n";
  // The form's own event is listed under Self, the button's under its name. The new list follows
  // the form header and replaces the old one, so Old.OnClick is gone, and HitTest = True takes the
  // place of the button's OnClick line.
  EXPECT_EQ(Qv::ExtractDfmEvents(dfm, "Unit1"),
            "object Form1: TForm1\r\n"
            "  SaveEvents.Strings = (\r\n"
            "    'Self.OnShow=FormShow'\r\n"
            "    'Button1.OnClick=Button1Click'\r\n"
            "  )\r\n"
            "  object Button1: TButton\r\n"
            "    Text = 'Go'\r\n"
            "    HitTest = True\r\n"
            "  end\r\n"
            "end\r\n");
}

TEST(SourceRewrites, ExtractDfmEventsKeepsOtherLines) {
  EXPECT_EQ(Qv::ExtractDfmEvents("   ", "U"), "   ");
  // Not bare identifiers, or not "On" + capital: kept as properties.
  const QString dfm = "object F: TF\n  OnClick = 'text'\n  Online = True\n  objectName = X\nend";
  // No line counts as an event: one value is quoted, Online has a small letter after On, and
  // objectName opens no object. So no list is added, only the line breaks change.
  EXPECT_EQ(Qv::ExtractDfmEvents(dfm, "U"), "object F: TF\r\n  OnClick = 'text'\r\n  Online = True\r\n  objectName = X\r\nend\r\n");
  // inherited/inline push names; collection items keep their owner.
  const QString inh =
      "inherited Frm: TFrm\n  inline Pane: TPane\n    Items = <\n      item\n      end>\n    OnTap = PaneTap\n  end\nend";
  // The item and its "end>" must not close Pane; if they did, OnTap would be listed under the
  // outer form.
  EXPECT_TRUE(Qv::ExtractDfmEvents(inh, "Frm").contains("'Pane.OnTap=PaneTap'"));
}

TEST(SourceRewrites, FormDirective) {
  TQvLineMap map;
  EXPECT_EQ(Qv::ApplyFormDirective("begin\r\nend.", "TForm1", "Unit1", map), "//{$FORM TForm1, Unit1\r\nbegin\r\nend.");
  // The added first line is entered in the map, which later brings error lines back to the stored
  // text.
  EXPECT_EQ(map.InsertedCount(), 1);
  TQvLineMap none;
  // An existing directive is replaced on its own line: the class comes from the argument, the file
  // name other.dfm is kept. No line is added, so the map stays empty.
  EXPECT_EQ(Qv::ApplyFormDirective("{$FORM TOther, other.dfm}\r\nbegin end.", "TForm1", "Unit1", none),
            "//{$FORM TForm1, other.dfm\r\nbegin end.");
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(Qv::FormClassNameOfDesign("object Form1: TForm1\r\nend", "U"), "TForm1");
  // With no readable header, the class name is made from "T" and the unit name: U gives TU.
  EXPECT_EQ(Qv::FormClassNameOfDesign("garbage", "U"), "TU");
}

TEST(SourceRewrites, ClassDirectives) {
  // The inner braces are dissolved, so T{Person} becomes TPerson; in the next check a blank before
  // the closing brace is dropped.
  EXPECT_EQ(Qv::ApplyClassDirectives("{$CLASS T{Person}}\r\n"), "//{$CLASS TPerson}\r\n");
  EXPECT_EQ(Qv::ApplyClassDirectives("{$CLASS TPerson }\r\n"), "//{$CLASS TPerson}\r\n");
  // Lower case is read literally: no upper-case directive, so the second rewrite is skipped.
  EXPECT_EQ(Qv::ApplyClassDirectives("{$class TPerson}"), "{$class TPerson}");
  // Detection ignores case even though the rewrite above does not.
  EXPECT_TRUE(Qv::HasClassDirective("{$class TPerson}"));
  EXPECT_TRUE(Qv::IsClassUnitText("{$class TPerson}"));
}

TEST(SourceRewrites, AdjustErrorLine) {
  QString text;
  for (int i = 1; i <= 12; ++i) text += (i == 12 ? QString() : QString("x%1;").arg(i)) + "\r\n";
  // A position on the blank line moves back to the last line with code, 11; the column is kept.
  EXPECT_EQ(Qv::AdjustErrorLine("E.\r\nSource position: 12,5", text), "E.\r\nSource position: 11,5");
  EXPECT_EQ(Qv::AdjustErrorLine("E.\r\nSource position: 11,5", text), "E.\r\nSource position: 11,5");
  EXPECT_EQ(Qv::AdjustErrorLine("E.", text), "E.");
  // With an empty text there is no line to move to, so the message comes back unchanged.
  EXPECT_EQ(Qv::AdjustErrorLine("E.\r\nSource position: 1,1", ""), "E.\r\nSource position: 1,1");
}

TEST(LineMap, RoundTripAndInsertedLines) {
  TQvLineMap map;
  map.InsertAtTop();  // a uses line
  map.InsertAtTop();  // then a form directive above it
  EXPECT_EQ(map.ToStored(1), 1);
  EXPECT_EQ(map.ToStored(2), 1);
  EXPECT_EQ(map.ToStored(3), 1);
  // Two inserted lines lie above, so 7 - 2 = 5.
  EXPECT_EQ(map.ToStored(7), 5);
  for (int stored = 1; stored < 20; ++stored) EXPECT_EQ(map.ToStored(map.ToEngine(stored)), stored);
  EXPECT_FALSE(map.IsInserted(map.ToEngine(1)));
  // Zero is no line number and passes through without the shift.
  EXPECT_EQ(map.ToEngine(0), 0);
  // Each position in the text is mapped: 4 becomes 2, and 2, an inserted line, becomes 1.
  EXPECT_EQ(Qv::MapSourcePosition("A.\r\nSource position: 4,9\r\nB Source position: 2,1", map),
            "A.\r\nSource position: 2,9\r\nB Source position: 1,1");
  // A run-time error's own row maps with it; a "Position:" inside a line is no such row.
  EXPECT_EQ(Qv::MapSourcePosition("RUNTIME ERROR\r\nx.\r\nSource position: 4,9\r\nPosition: 4, 9", map),
            "RUNTIME ERROR\r\nx.\r\nSource position: 2,9\r\nPosition: 2, 9");
  // The first row starts with "Position:" and moves from 7 to 5; in the second the words stand
  // inside the row, so 4 stays.
  EXPECT_EQ(Qv::MapSourcePosition("Position: 7, 1\nSay Position: 4, 1", map), "Position: 5, 1\nSay Position: 4, 1");
}
