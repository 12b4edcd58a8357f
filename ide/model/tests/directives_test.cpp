// Directive lines, editor text, stored text and the line mapping.

#include "ide/model/directives.h"
#include "test_util.h"

namespace {

// These tests pin how directive lines are recognised, stripped from a unit's text and written back
// for upload. Parsing and stripping are checked on bare strings and lists first, then through
// documents, where the unit kind decides the result: form and class units lose their directives in
// storage and get a generated one on upload, while code units keep what was typed. That generated
// first line is why editor and stored line numbers differ by one for form and class units, which
// the last test checks in both directions.
TEST(IdeDirectives, ParseTable)
{
    struct Case { const char* line; bool form; const char* cls; const char* dfm; bool cls_; bool commented; };
    // Keywords match in either case and outer blanks are ignored. A form directive needs both a
    // class and a file, so "{$FORM TForm1}" fails, whereas "{$class TFoo" passes as a class
    // directive even without its closing brace.
    const Case cases[] = {
        {"  // {$form TForm1 , Form1.dfm }  ", true, "TForm1", "Form1.dfm", false, true},
        {"//{$FORM TForm1, Form1.dfm}", true, "TForm1", "Form1.dfm", false, true},
        {"{$FORM TForm1, Form1.dfm}", true, "TForm1", "Form1.dfm", false, false},
        {"{$FORM TForm1}", false, "", "", false, false},
        {"{$FORM , x.dfm}", false, "", "", false, false},
        {"{$FORM TForm1, }", false, "", "", false, false},
        {"{$CLASS }", false, "", "", false, false},
        {"//{$CLASS TShape}", false, "", "", true, true},
        {"{$class TFoo", false, "", "", true, false},
        {"begin", false, "", "", false, false},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        // Both strings start empty for each row, so the empty expectations show that a failed form
        // parse leaves no half-read class name behind.
        QString cls, dfm;
        EXPECT_EQ(ParseFormDirective(line, cls, dfm), c.form) << c.line;
        EXPECT_EQ(cls, QString::fromLatin1(c.cls)) << c.line;
        EXPECT_EQ(dfm, QString::fromLatin1(c.dfm)) << c.line;
        // This call may write cls as well, so the class name from the form parse has to be
        // compared before it.
        EXPECT_EQ(ParseClassDirective(line, cls), c.cls_) << c.line;
        EXPECT_EQ(IsDirectiveLine(line), c.form || c.cls_) << c.line;
        EXPECT_EQ(IsCommentedDirective(line), c.commented) << c.line;
    }
}

TEST(IdeDirectives, ClassNamesAndWrittenForms)
{
    // A leading T in either case counts as a prefix when a letter follows: "Test" stays, and "  tx
    // " is just trimmed. In "T1" a digit follows, so another T is added. An empty name still
    // yields "T".
    const std::pair<const char*, const char*> names[] = {
        {"Form1", "TForm1"}, {"TMain", "TMain"}, {"Tablo", "Tablo"}, {"Test", "Test"},
        {"x", "Tx"},         {"", "T"},          {"T1", "TT1"},     {"  tx  ", "tx"}};
    for (const auto& [in, out] : names)
        EXPECT_EQ(FormClassName(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    EXPECT_EQ(FormDirectiveLine(" Form1 "), "//{$FORM TForm1, Form1.dfm}");
    EXPECT_EQ(ClassDirectiveLine("Shape"), "//{$CLASS TShape}");
}

TEST(IdeDirectives, StripRemovesOneBlankAfterEach)
{
    TStringList lines;
    // The form directive takes one of the two blanks after it, so the other survives. TA is
    // followed by TB, not by a blank, and goes alone; TB then takes the line holding a single
    // space.
    SetL(lines, {"begin", "{$FORM TForm1, Form1.dfm}", "", "", "x;", "//{$CLASS TA}", "//{$CLASS TB}", " ", "end."});
    StripDirectives(lines);
    EXPECT_EQ(L(lines), QStringList({"begin", "", "x;", "end."}));
}

TEST(IdeDirectives, StoredFirstLineDirectiveGoesAlone)
{
    TIDEDocument doc;
    doc.Kind = ukForm;
    doc.Name = "Form1";
    // A directive on the first stored line leaves its following blank in place, because that blank
    // belongs to the user's text. The later TX directive takes its blank along, leaving three
    // lines.
    SetL(doc.ContentCod(), {"//{$FORM TForm1, Form1.dfm}", "", "begin", "{$FORM TX, X.dfm}", "", "end."});
    StripStoredDirectives(&doc, doc.ContentCod());
    EXPECT_EQ(L(doc.ContentCod()), QStringList({"", "begin", "end."}));
    // The directive is rebuilt from the unit's name, here Form1, and not from the removed line.
    EXPECT_EQ(CodeForUpload(&doc), "//{$FORM TForm1, Form1.dfm}\r\n\r\nbegin\r\nend.\r\n");

    TIDEDocument code;  // kind 1 keeps everything
    SetL(code.ContentCod(), {"//{$FORM TForm1, Form1.dfm}", ""});
    StripStoredDirectives(&code, code.ContentCod());
    EXPECT_EQ(code.ContentCod().Count(), 2);
}

TEST(IdeDirectives, CodeForUploadByKind)
{
    TIDEDocument form;
    form.Kind = ukForm;
    form.Name = "Form1";
    SetL(form.ContentCod(), {"begin", "end."});
    EXPECT_EQ(CodeForUpload(&form), "//{$FORM TForm1, Form1.dfm}\r\nbegin\r\nend.\r\n");
    form.ContentCod().Clear();
    // With no code lines the directive is sent without a trailing line break.
    EXPECT_EQ(CodeForUpload(&form), "//{$FORM TForm1, Form1.dfm}");

    TIDEDocument cls;
    cls.Kind = ukClass;
    cls.Name = "Shape";
    SetL(cls.ContentCod(), {"var X: Integer;"});
    EXPECT_EQ(CodeForUpload(&cls), "//{$CLASS TShape}\r\nvar X: Integer;\r\n");

    TIDEDocument code;
    SetL(code.ContentCod(), {"  {$CLASS TFoo}  ", "//{$CLASS TBar}", "begin"});
    // The editor gets a code unit's lines untouched, while upload rewrites the padded first
    // directive in its commented form.
    EXPECT_EQ(EditorCodeText(&code), "  {$CLASS TFoo}  \r\n//{$CLASS TBar}\r\nbegin\r\n");
    EXPECT_EQ(CodeForUpload(&code), "//{$CLASS TFoo}\r\n//{$CLASS TBar}\r\nbegin\r\n");
    EXPECT_EQ(CodeForUpload(nullptr), "");
    EXPECT_EQ(EditorCodeText(nullptr), "");
}

TEST(IdeDirectives, SetEditorCodeTextStripsTypedDirectives)
{
    TIDEDocument form;
    form.Kind = ukForm;
    // Typed text goes through the same stripping: the directive and one blank leave, the second
    // blank stays.
    SetEditorCodeText(&form, "begin\r\n//{$FORM TA, A.dfm}\r\n\r\n\r\nend.");
    EXPECT_EQ(L(form.ContentCod()), QStringList({"begin", "", "end."}));
    TIDEDocument code;
    SetEditorCodeText(&code, "{$FORM TA, A.dfm}\n\nx");
    // Bare line feeds also split lines, and a code unit keeps its directive, hence three.
    EXPECT_EQ(code.ContentCod().Count(), 3);
}

TEST(IdeDirectives, LineMapping)
{
    TIDEDocument code, form, cls;
    form.Kind = ukForm;
    cls.Kind = ukClass;
    struct Case { const TIDEDocument* doc; int editor; int stored; };
    const Case toStored[] = {{&code, 5, 5}, {&form, 1, 2}, {&form, 5, 6}, {&cls, 3, 4},
                             {&form, 0, 0}, {&form, -2, -2}, {nullptr, 5, 5}};
    for (const Case& c : toStored)
        EXPECT_EQ(EditorLineToStoredLine(c.doc, c.editor), c.stored) << c.editor;
    const Case toEditor[] = {{&code, 5, 5}, {&form, 1, 1}, {&form, 1, 2}, {&cls, 8, 9},
                             {&form, 0, 0}, {nullptr, 5, 5}};
    for (const Case& c : toEditor)
        EXPECT_EQ(StoredLineToEditorLine(c.doc, c.stored), c.editor) << c.stored;
    for (int l = 1; l < 50; ++l)
        EXPECT_EQ(StoredLineToEditorLine(&form, EditorLineToStoredLine(&form, l)), l);
}

} // namespace
