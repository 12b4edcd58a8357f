// Documents, breakpoints, the project and the unit-kind helpers.

#include "ide/model/project.h"
#include "platform/rtl/encoding.h"
#include "test_util.h"

namespace {

TEST(IdeTypes, UnitKindHelpers)
{
    EXPECT_EQ(UnitKindCaption(2), "Form");
    EXPECT_EQ(UnitKindCaption(3), "Class");
    EXPECT_EQ(UnitKindCaption(7), "Code");
    EXPECT_EQ(UnitKindTypeName(2), "WyxFormCode");
    EXPECT_EQ(UnitKindTypeName(3), "WyxClass");
    EXPECT_EQ(UnitKindTypeName(0), "WyxObject");
    struct Case { const char* val; bool design; int kind; };
    // Type names match in any letter case. The design flag decides for "WyxCode" and the empty
    // name: without it they give 1, with it 2. The form and class names in the table give 2 and 3
    // with the flag off.
    const Case cases[] = {{"WyxCode", false, 1}, {"WyxCode", true, 2},     {"", true, 2},
                          {"wyxclasscode", false, 3}, {"WYXCLASS", false, 3}, {"WyxFormDesign", false, 2},
                          {"wyxformcode", false, 2}, {"WyxLibrary", false, 1}, {"", false, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(UnitKindFromTypeName(QString::fromLatin1(c.val), c.design), c.kind) << c.val;
    // Either of the two flags alone makes the texts count as equal, whatever they hold; with both
    // off the comparison is case-sensitive.
    EXPECT_TRUE(TextDiffers("a", "b", false, false));
    EXPECT_FALSE(TextDiffers("a", "a", false, false));
    EXPECT_FALSE(TextDiffers("a", "b", true, false));
    EXPECT_FALSE(TextDiffers("a", "b", false, true));
    EXPECT_TRUE(TextDiffers("a", "A", false, false));
}

TEST(IdeDocument, DefaultsAndFingerprint)
{
    TIDEDocument doc;
    EXPECT_FALSE(doc.IsOpen);
    EXPECT_EQ(doc.Kind, 1);
    EXPECT_EQ(doc.LastMode, vmCode);
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_FALSE(doc.HasLastSaved());
    EXPECT_EQ(doc.LastSavedFingerprint(), "");
    // The three texts are joined by U+0001 before hashing, so an empty saved document hashes two
    // separators. That keeps it apart from a document never saved, whose fingerprint is the empty
    // string.
    doc.CaptureLastSaved();
    EXPECT_EQ(doc.LastSavedFingerprint(), Sha256Hex(QString(QChar(1)) + QChar(1)));

    // The texts come back with CRLF line ends and a final line break: "begin\nend." is hashed as
    // "begin\r\nend.\r\n".
    doc.ContentCod().SetText("begin\nend.");
    doc.ContentDes().SetText("object F: TF\r\nend");
    doc.ContentEvents().SetText("B.OnClick = X");
    doc.CaptureLastSaved();
    // The literal is split after the last \x01 because a hex escape takes in all hex digits that
    // follow, and the "B" of "B.OnClick" would become part of it.
    EXPECT_EQ(doc.LastSavedFingerprint(),
              Sha256Hex(QStringLiteral("begin\r\nend.\r\n\x01object F: TF\r\nend\r\n\x01" "B.OnClick = X\r\n")));
    // Edits leave the fingerprint alone; discarding brings the saved texts back.
    const QString fp = doc.LastSavedFingerprint();
    doc.ContentCod().SetText("changed");
    doc.MarkDirty();
    EXPECT_EQ(doc.LastSavedFingerprint(), fp);
    doc.DiscardUnsavedChanges();
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_EQ(doc.ContentCod().Text(), "begin\r\nend.\r\n");

    TIDEDocument copy;
    // A null source is accepted and leaves the target without a saved copy.
    copy.CopyLastSavedFrom(nullptr);
    EXPECT_FALSE(copy.HasLastSaved());
    copy.CopyLastSavedFrom(&doc);
    EXPECT_EQ(copy.LastSavedFingerprint(), fp);
}

TEST(IdeDocument, DiscardWithoutSavedCopyKeepsTexts)
{
    TIDEDocument doc;
    doc.ContentCod().SetText("x := 1;");
    doc.MarkDirty();
    // With no saved copy there is nothing to go back to, so only the dirty flag is cleared;
    // emptying the text here would lose the user's work.
    doc.DiscardUnsavedChanges();
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_EQ(doc.ContentCod().Text(), "x := 1;\r\n");
}

// Counts the notifications of one list. The callback holds the counter's address, so the counter
// must not move or go away while the attached list can still change.
struct ChangeCounter {
    int Count = 0;
    void Attach(TIDEBreakpointList& list)
    {
        list.OnChange = [this](TIDEBreakpointList&) { ++Count; };
    }
};

TEST(IdeBreakpoints, ToggleContainsAndRefusals)
{
    TIDEBreakpointList list;
    ChangeCounter changes;
    changes.Attach(list);
    // A line below 1 or a blank unit name is refused without a notification, so listeners aren't
    // woken for nothing.
    EXPECT_FALSE(list.Toggle("Unit1", 0));
    EXPECT_FALSE(list.Toggle("  ", 5));
    EXPECT_FALSE(list.Toggle("Unit1", -3));
    EXPECT_EQ(changes.Count, 0);
    EXPECT_EQ(list.Count(), 0);

    EXPECT_TRUE(list.Toggle("Unit1", 5));
    EXPECT_TRUE(list.Contains("unit1", 5));
    EXPECT_FALSE(list.Contains("unit1", 6));
    // Toggle returns whether the breakpoint is set afterwards. False therefore means removed here
    // but refused above, and only the count and the notifications tell the two apart.
    EXPECT_FALSE(list.Toggle("UNIT1", 5));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(changes.Count, 2);
    EXPECT_THROW(list.GetItem(0), EArgumentOutOfRangeException);
    EXPECT_THROW(list.GetItem(-1), EArgumentOutOfRangeException);
}

TEST(IdeBreakpoints, ReplaceClearRemoveRename)
{
    TIDEBreakpointList list;
    ChangeCounter changes;
    changes.Attach(list);
    list.Clear();
    EXPECT_EQ(changes.Count, 0);
    // ReplaceAll notifies even when an empty list replaces an empty one, while Clear on an empty
    // list stays silent.
    list.ReplaceAll({});
    EXPECT_EQ(changes.Count, 1);
    list.ReplaceAll({{" Unit1 ", 3}, {"", 4}, {"  ", 5}, {"Unit2", 0}, {"Unit2", 7}, {"unit1", 9}});
    EXPECT_EQ(changes.Count, 2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0).UnitName, " Unit1 ");  // stored untrimmed

    // A new name that differs only in letter case is no change, as unit names are compared without
    // case; a blank new name is refused.
    list.RenameUnit("Unit2", "UNIT2");
    EXPECT_EQ(changes.Count, 2);
    list.RenameUnit("Unit2", "  ");
    EXPECT_EQ(changes.Count, 2);
    list.RenameUnit("unit1", "Other");
    EXPECT_EQ(changes.Count, 3);
    EXPECT_EQ(list.GetItem(2).UnitName, "Other");  // " Unit1 " is another name
    EXPECT_EQ(list.GetItem(2).Line, 9);

    list.RemoveAt(10);
    EXPECT_EQ(changes.Count, 3);
    list.RemoveUnit("nothing");
    EXPECT_EQ(changes.Count, 3);
    list.RemoveUnit("OTHER");
    EXPECT_EQ(changes.Count, 4);
    EXPECT_EQ(list.Count(), 2);
    // After "Other" is gone, " Unit1 " is at 0 and "Unit2" at 1, so removing index 0 leaves
    // "Unit2".
    list.RemoveAt(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0).UnitName, "Unit2");
}

// A project of n open user units after a main unit.
void Fill(TIDEProject& p, int n, bool open = true)
{
    // The main unit takes index 0, so "Unit1" to "Unitn" sit at indexes 1 to n and the tests can
    // use the number in the name as the index.
    TIDEDocument* main = p.AddDocument();
    main->Name = "MAIN";
    main->ModName = "PROJECT.SCRIPT";
    main->IsOpen = true;
    for (int i = 1; i <= n; ++i) {
        TIDEDocument* d = p.AddDocument();
        d->Name = QStringLiteral("Unit%1").arg(i);
        d->ModName = "PROJECT.SCRIPT.UNIT";
        // The flag covers the user units only; the main unit is open in either case.
        d->IsOpen = open;
    }
}

TEST(IdeProject, CloseDocumentActivation)
{
    TIDEProject p;
    Fill(p, 3);
    EXPECT_FALSE(p.CloseDocument(0));  // the main unit stays open
    EXPECT_FALSE(p.CloseDocument(9));
    p.SetActiveIndex(3);
    // Closing the active document activates the nearest open one before it, here 2. The document
    // itself stays in the project with IsOpen off, which is why closing it again returns false.
    EXPECT_TRUE(p.CloseDocument(3));
    EXPECT_EQ(p.ActiveIndex(), 2);
    EXPECT_FALSE(p.CloseDocument(3));  // not open any more

    TIDEProject q;
    Fill(q, 3);
    q.GetDocument(0)->IsOpen = false;
    // With another ModName, index 0 no longer counts as the main unit, and since it is closed too,
    // the search backwards from 1 finds nothing and turns forwards to 2.
    q.GetDocument(0)->ModName = "PROJECT.SCRIPT.UNIT";
    q.SetActiveIndex(1);
    EXPECT_TRUE(q.CloseDocument(1));
    EXPECT_EQ(q.ActiveIndex(), 2);  // nothing open before it: the next one

    TIDEProject r;
    Fill(r, 2, false);
    r.GetDocument(0)->ModName = "PROJECT.SCRIPT.UNIT";
    r.GetDocument(0)->IsOpen = false;
    // Fill left the units closed, but activating one opens it, so the close below succeeds. No
    // open document is left after that, which gives -1.
    r.SetActiveIndex(2);
    EXPECT_TRUE(r.CloseDocument(2));
    EXPECT_EQ(r.ActiveIndex(), -1);
}

TEST(IdeProject, RemoveDocumentAndIndexes)
{
    TIDEProject p;
    Fill(p, 2);
    // The name's letter case differs from the document's on purpose: removing "Unit2" must still
    // take this breakpoint along and leave the one of "Unit1".
    p.Breakpoints().Toggle("unit2", 4);
    p.Breakpoints().Toggle("Unit1", 4);
    p.SetActiveIndex(2);
    p.RemoveDocument(2);
    EXPECT_EQ(p.ActiveIndex(), 1);
    EXPECT_EQ(p.Breakpoints().Count(), 1);
    // An index out of range is ignored here, whereas GetDocument throws for it.
    p.RemoveDocument(5);
    EXPECT_EQ(p.Count(), 2);
    // Removing, unlike closing, also works on the main unit. The second call removes "Unit1",
    // which has moved from index 1 to 0.
    p.RemoveDocument(0);
    p.RemoveDocument(0);
    EXPECT_EQ(p.ActiveIndex(), -1);
    EXPECT_EQ(p.ActiveDocument(), nullptr);
    EXPECT_THROW(p.GetDocument(0), EArgumentOutOfRangeException);

    TIDEProject q;
    Fill(q, 2, false);
    EXPECT_EQ(q.IndexOfName("UNIT2"), 2);
    EXPECT_EQ(q.IndexOfName("Unit9"), -1);
    EXPECT_FALSE(q.OpenDocument(3));
    EXPECT_TRUE(q.OpenDocument(1));
    EXPECT_TRUE(q.GetDocument(1)->IsOpen);
    // An index out of range deactivates rather than keeping the former choice.
    q.SetActiveIndex(7);
    EXPECT_EQ(q.ActiveIndex(), -1);
    q.SetActiveIndex(2);
    EXPECT_TRUE(q.GetDocument(2)->IsOpen);
    EXPECT_EQ(q.ActiveDocument(), q.GetDocument(2));
    q.Breakpoints().Toggle("Unit1", 1);
    int changes = 0;
    q.Breakpoints().OnChange = [&](TIDEBreakpointList&) { ++changes; };
    // Clearing the project also clears its breakpoints, and their listener hears of it once.
    q.Clear();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.ActiveIndex(), -1);
}

} // namespace
