// Export and import of the workspace folder, its path rule and the publish marker.

#include "ide/model/appcontext.h"
#include "ide/model/directives.h"
#include "ide/model/project.h"
#include "ide/workspace/workspaceio.h"
#include "platform/json/json.h"
#include "platform/rtl/exceptions.h"
#include "test_util.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the GUIDs from the name: "Form1" gets {C-Form1} and, being a form, also {D-Form1} and a
// two-line design. A document mixed up with another during a round trip therefore shows up as a
// wrong GUID.
TIDEDocument* AddUnit(TIDEProject& p, const QString& name, TIDEUnitKind kind, const QStringList& code,
                      const QString& module = QStringLiteral("PROJECT.SCRIPT.UNIT"))
{
    TIDEDocument* d = p.AddDocument();
    d->Name = name;
    d->Kind = kind;
    d->ModName = module;
    d->GuidCod = QStringLiteral("{C-") + name + u'}';
    if (kind == ukForm) {
        d->GuidDes = QStringLiteral("{D-") + name + u'}';
        d->ContentDes().AddStrings({QStringLiteral("object ") + name + QStringLiteral(": TForm1"), QStringLiteral("end")});
    }
    d->ContentCod().AddStrings(code);
    return d;
}

// Main, Form1 and "Ürün Listesi", Main open and active.
void Demo(TIDEProject& p)
{
    // Uses a module name other than the default of AddUnit, so the round trip has two different
    // values to keep apart.
    TIDEDocument* main = AddUnit(p, QStringLiteral("Main"), ukCode, {QStringLiteral("begin"), QStringLiteral("end.")},
                                 QStringLiteral("PROJECT.SCRIPT"));
    main->IsOpen = true;
    AddUnit(p, QStringLiteral("Form1"), ukForm, {QStringLiteral("procedure X;"), QStringLiteral("begin end;")})->IsOpen = true;
    // The name has non-ASCII letters, a space and a .pas suffix; the export drops the suffix and
    // turns the space into an underscore, which gives units/Ürün_Listesi.pas.
    AddUnit(p, QString::fromUtf8("Ürün Listesi.pas"), ukCode, {QStringLiteral("// list")});
    p.SetActiveIndex(0);
}

// Resets the application context before a test, because the exported index takes the selected firm
// from it. Dir() lies one level below the temporary root, so a test can place files outside the
// workspace and still inside the temporary folder. SetUp does not create Dir(): a test gets it
// from an export or makes it itself.
class Workspace : public ::testing::Test {
protected:
    void SetUp() override { ResetAppContextForTesting(); }
    QString Dir() const { return data.Root() + QStringLiteral("/ws"); }
    QString File(const QString& rel) const { return Dir() + u'/' + rel; }
    std::unique_ptr<JsonObject> Index() const
    {
        // Skips the three bytes of the UTF-8 byte order mark, which the export puts before the
        // JSON text.
        return ParseJsonObject(ReadAll(File(QStringLiteral("project.json"))).mid(3));
    }
    TempDataDir data;
};

// Three documents give four index entries, because a form is written as two files: Main, the code
// of Form1, its design, then the list unit.
TEST_F(Workspace, ExportWritesTheLayoutAndTheIndex)
{
    TIDEProject p;
    Demo(p);
    ExportWorkspace(&p, Dir(), QStringLiteral("Demo"), QString());
    for (const char* rel : {"units/Main.pas", "units/Ürün_Listesi.pas", "forms/Form1.pas", "forms/Form1.dfm", "README.md",
                            "project.json"}) {
        const QByteArray bytes = ReadAll(File(QString::fromUtf8(rel)));
        EXPECT_TRUE(bytes.startsWith(kBom)) << rel;
    }
    // The folder for classes is created even though the demo project has no class unit.
    EXPECT_TRUE(QFileInfo(File(QStringLiteral("classes"))).isDir());
    // Lines end in CRLF, the last one included.
    EXPECT_EQ(ReadAll(File(QStringLiteral("units/Main.pas"))), kBom + "begin\r\nend.\r\n");
    // This first line is not among the lines given to AddUnit: the export adds it to tie the code
    // to its design. The round-trip test expects the original text back, so the import has to take
    // it off again.
    EXPECT_TRUE(ReadAll(File(QStringLiteral("forms/Form1.pas"))).startsWith(QByteArray(kBom + "//{$FORM TForm1, Form1.dfm}\r\n")));
    // With an empty description the heading is followed directly by the fixed text, without an
    // empty paragraph in between.
    EXPECT_EQ(ReadAll(File(QStringLiteral("README.md"))),
              kBom + "# Demo\r\n\r\nManaged by Quorvel IDE. Source of truth for the product is the Quorvel API;\r\n"
                     "this folder is the optional Git workspace.\r\n");
    const QByteArray raw = ReadAll(File(QStringLiteral("project.json"))).mid(3);
    // Compares raw bytes because the parsed object would not show the key order. An empty
    // description is still written, and no firm key appears while no firm is selected.
    EXPECT_TRUE(raw.startsWith("{\"title\":\"Demo\",\"description\":\"\",\"files\":[{\"path\":\"units/Main.pas\""));
    EXPECT_TRUE(raw.contains("\"units/\xC3\x9Cr\xC3\xBCn_Listesi.pas\"")) << raw.constData(); // non-ASCII kept
    auto index = Index();
    ASSERT_TRUE(index);
    const JsonArray* files = index->GetArray(QStringLiteral("files"));
    ASSERT_EQ(files->Count(), 4);
    // The design comes right after the code entry of its form, which is at index 1.
    const JsonObject* design = files->At(2)->AsObject();
    EXPECT_EQ(design->GetString(QStringLiteral("name")), QStringLiteral("Form1.dfm"));
    EXPECT_EQ(design->GetString(QStringLiteral("kind")), QStringLiteral("WyxFormDesign"));
    // A document has one open flag for both of its files, and it is stored with the code entry.
    EXPECT_FALSE(design->Contains(QStringLiteral("isOpen")));
    // The code entry points to the design by its path from the workspace root, while the name of
    // the design entry is the bare file name.
    EXPECT_EQ(files->At(1)->AsObject()->GetString(QStringLiteral("dfm")), QStringLiteral("forms/Form1.dfm"));
}

// A firm is selected but no project, so the expected text goes from the firm key straight to the
// file list.
TEST_F(Workspace, TheIndexNamesTheSelectedFirmAndProjectAndEscapesControlCharacters)
{
    TAppFirm firm;
    firm.GUID = QStringLiteral("F");
    AppContext().SelectFirm(firm);
    TIDEProject p;
    AddUnit(p, QStringLiteral("Main"), ukCode, {});
    // The literal is split after \x01 because "b" is a hex digit and would otherwise be read as
    // part of the escape.
    ExportWorkspace(&p, Dir(), QStringLiteral("a\x01" "b\tc"), QStringLiteral("d"));
    const QByteArray raw = ReadAll(File(QStringLiteral("project.json"))).mid(3);
    EXPECT_TRUE(raw.startsWith("{\"title\":\"a\\u0001b\\tc\",\"description\":\"d\",\"firmGUID\":\"F\",\"files\":"))
        << raw.constData();
    EXPECT_TRUE(ReadAll(File(QStringLiteral("README.md"))).contains("\r\n\r\nd\r\n\r\nManaged"));
}

TEST_F(Workspace, ExportThenImportGivesTheProjectBack)
{
    TIDEProject p;
    Demo(p);
    // Adds the third kind of unit, so that code, form and class files are all read back.
    AddUnit(p, QStringLiteral("TShape"), ukClass, {QStringLiteral("type TShape = class end;")});
    p.GetDocument(1)->ValStr = QStringLiteral("WyxFormCode");
    ExportWorkspace(&p, Dir(), QString(), QString());
    // An empty title is replaced by a fixed heading.
    EXPECT_TRUE(ReadAll(File(QStringLiteral("README.md"))).startsWith(QByteArray(kBom + "# Quorvel Project\r\n\r\nManaged")));
    TIDEProject q;
    // Starts the target with a document of its own: if the import appended instead of replacing,
    // the count would be 5, not 4.
    AddUnit(q, QStringLiteral("Old"), ukCode, {});
    ImportWorkspace(&q, Dir());
    ASSERT_EQ(q.Count(), p.Count());
    // Compares by index, so the order of the documents must survive as well as their content.
    for (int i = 0; i < p.Count(); ++i) {
        const TIDEDocument* a = p.GetDocument(i);
        const TIDEDocument* b = q.GetDocument(i);
        EXPECT_EQ(b->Name, a->Name);
        EXPECT_EQ(b->Kind, a->Kind);
        EXPECT_EQ(b->ModName, a->ModName);
        EXPECT_EQ(b->GuidCod, a->GuidCod);
        EXPECT_EQ(b->GuidDes, a->GuidDes);
        EXPECT_EQ(b->IsOpen, a->IsOpen);
        EXPECT_EQ(b->ContentCod().Text(), a->ContentCod().Text()) << i;
        EXPECT_EQ(b->ContentDes().Text(), a->ContentDes().Text()) << i;
    }
    EXPECT_EQ(q.ActiveIndex(), 0);
}

TEST_F(Workspace, ALargeProjectComesBackWholeAndItsFirstFailureInListOrderIsReported)
{
    // Enough files for the import to read them on several threads.
    TIDEProject p;
    // Every fifth unit is a form: 30 forms and 120 code units, which makes 180 unit files to read.
    for (int i = 0; i < 150; ++i)
        AddUnit(p, QStringLiteral("U%1").arg(i), i % 5 == 0 ? ukForm : ukCode,
                {QStringLiteral("// unit %1").arg(i), QStringLiteral("procedure P%1;").arg(i), QStringLiteral("begin end;")});
    ExportWorkspace(&p, Dir(), QString(), QString());
    TIDEProject q;
    ImportWorkspace(&q, Dir());
    ASSERT_EQ(q.Count(), p.Count());
    // Whatever order the threads finish in, the documents must stand in the order of the index.
    for (int i = 0; i < p.Count(); ++i) {
        EXPECT_EQ(q.GetDocument(i)->Name, p.GetDocument(i)->Name);
        EXPECT_EQ(q.GetDocument(i)->ContentCod().Text(), p.GetDocument(i)->ContentCod().Text()) << i;
        EXPECT_EQ(q.GetDocument(i)->ContentDes().Text(), p.GetDocument(i)->ContentDes().Text()) << i;
    }
    // Three faults late and early in the list: the earliest is the one reported, nothing changes.
    ASSERT_TRUE(QFile::remove(File(QStringLiteral("units/U131.pas"))));
    // U90 is a form, as 90 is a multiple of 5, so its design is missing while its code file is
    // still there. It is listed well before U131 and U132.
    ASSERT_TRUE(QFile::remove(File(QStringLiteral("forms/U90.dfm"))));
    ASSERT_TRUE(QFile::remove(File(QStringLiteral("units/U132.pas"))));
    // Puts a link where the file was, which is a different kind of fault from a missing file.
    ASSERT_EQ(::symlink("/etc/hostname", File(QStringLiteral("units/U132.pas")).toUtf8().constData()), 0);
    // Repeats the import because thread timing may vary: one pass could report the right file by
    // luck.
    for (int round = 0; round < 3; ++round) {
        try {
            ImportWorkspace(&q, Dir());
            ADD_FAILURE() << "imported";
        } catch (const EQuorvelException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Workspace file not found: forms/U90.dfm"));
        }
        // The project still holds the earlier successful import, down to its last document.
        EXPECT_EQ(q.Count(), 150);
        EXPECT_EQ(q.GetDocument(149)->ContentCod().Text(), p.GetDocument(149)->ContentCod().Text());
    }
}

// The first two names differ just in case once cleaned, yet the second gets a suffix: on a file
// system that ignores case, a_b.pas and A_B.pas would be the same file. The third cleans to a_b as
// well and gets the next number, 3.
TEST_F(Workspace, NamesThatCleanAlikeGetFilesOfTheirOwn)
{
    TIDEProject p;
    AddUnit(p, QStringLiteral("a b"), ukCode, {QStringLiteral("one")});
    AddUnit(p, QStringLiteral("A_B"), ukCode, {QStringLiteral("two")});
    AddUnit(p, QStringLiteral("a?b"), ukCode, {QStringLiteral("three")});
    // An empty name falls back to "Unit".
    AddUnit(p, QString(), ukCode, {QStringLiteral("blank")});
    // A name of 150 characters is cut to 100 before the extension is added.
    AddUnit(p, QString(150, u'x'), ukCode, {QStringLiteral("long")});
    ExportWorkspace(&p, Dir(), QString(), QString());
    EXPECT_EQ(ReadAll(File(QStringLiteral("units/a_b.pas"))), kBom + "one\r\n");
    EXPECT_EQ(ReadAll(File(QStringLiteral("units/A_B_2.pas"))), kBom + "two\r\n");
    EXPECT_EQ(ReadAll(File(QStringLiteral("units/a_b_3.pas"))), kBom + "three\r\n");
    EXPECT_EQ(ReadAll(File(QStringLiteral("units/Unit.pas"))), kBom + "blank\r\n");
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("units/") + QString(100, u'x') + QStringLiteral(".pas"))));
    TIDEProject q;
    ImportWorkspace(&q, Dir());
    ASSERT_EQ(q.Count(), 5);
    // The import goes by the paths in the index, so the renamed files reach the right documents.
    EXPECT_EQ(q.GetDocument(1)->ContentCod().Text(), QStringLiteral("two\r\n"));
    EXPECT_EQ(q.GetDocument(2)->ContentCod().Text(), QStringLiteral("three\r\n"));
}

TEST(SanitizeUnitFileName, Table)
{
    // One trailing .pas is dropped in either case, and other dots become underscores, so
    // "a.dfm.pas" gives "a_dfm". "../etc" turns its two dots and the slash into three underscores.
    // The emoji takes two UTF-16 units but is replaced by a single underscore.
    const std::pair<QString, QString> cases[] = {
        {"  ", "Unit"}, {"Main.PAS", "Main"}, {"a.dfm.pas", "a_dfm"}, {QString::fromUtf8("Ürün Listesi"), QString::fromUtf8("Ürün_Listesi")},
        {"x-y_z", "x-y_z"}, {"../etc", "___etc"}, {QString::fromUtf8("a😀b"), "a_b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SanitizeUnitFileName(in), out) << in.toStdString();
}

// Import refuses the index and changes nothing in the project.
class ImportFailure : public Workspace {
protected:
    // Writes the index, imports it into a project with one known document, then requires the exact
    // message and the untouched document. ADD_FAILURE is used because, unlike FAIL, it does not
    // return, so the project is still checked when no exception came.
    void Expect(const QByteArray& index, const QString& message)
    {
        WriteAll(File(QStringLiteral("project.json")), kBom + index);
        TIDEProject q;
        AddUnit(q, QStringLiteral("Kept"), ukCode, {QStringLiteral("code")});
        try {
            ImportWorkspace(&q, Dir());
            ADD_FAILURE() << "no error for " << index.constData();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message) << index.constData();
        }
        ASSERT_EQ(q.Count(), 1);
        EXPECT_EQ(q.GetDocument(0)->Name, QStringLiteral("Kept"));
    }
};

TEST_F(ImportFailure, PathsOutsideTheWorkspaceAndMissingFiles)
{
    WriteAll(File(QStringLiteral("units/A.pas")), "a");
    WriteAll(data.Root() + QStringLiteral("/secret.txt"), "secret");
    // The path of this link looks ordinary, so it can be told apart only by looking at the file
    // system.
    ASSERT_EQ(::symlink((data.Root() + QStringLiteral("/secret.txt")).toUtf8().constData(),
                        File(QStringLiteral("units/link.pas")).toUtf8().constData()), 0);
    // Here the link is a folder on the way to the file, not the last part of the path.
    ASSERT_EQ(::symlink(data.Root().toUtf8().constData(), File(QStringLiteral("up")).toUtf8().constData()), 0);
    // Opening a pipe for reading normally blocks until a writer comes, so the import has to refuse
    // it without such an open.
    ASSERT_EQ(::mkfifo(File(QStringLiteral("units/pipe.pas")).toUtf8().constData(), 0600), 0); // never waited on
    // Puts a valid entry before the bad one, so a project changed while the list is still being
    // read would be noticed.
    auto entry = [](const char* path) -> QByteArray {
        return QByteArray("{\"files\":[{\"path\":\"units/A.pas\",\"name\":\"A\"},{\"path\":\"") + path + "\",\"name\":\"B\"}]}";
    };
    // Paths go into the JSON unescaped, so four backslashes in the source are two in the JSON and
    // one after parsing. A folder or a pipe counts as a file not found, but a path that runs on
    // through the regular file A.pas is an invalid path.
    const std::pair<const char*, QString> cases[] = {
        {"../secret.txt", "Invalid path in project.json: ../secret.txt"},
        {"units/../../secret.txt", "Invalid path in project.json: units/../../secret.txt"},
        {"/etc/passwd", "Invalid path in project.json: /etc/passwd"},
        {"\\\\etc", "Invalid path in project.json: \\etc"},
        {"units//A.pas", "Invalid path in project.json: units//A.pas"},
        {"./units/A.pas", "Invalid path in project.json: ./units/A.pas"},
        {"", "Invalid path in project.json: "},
        {"units\\\\..\\\\..\\\\secret.txt", "Invalid path in project.json: units\\..\\..\\secret.txt"},
        {"units/link.pas", "Workspace path is a symbolic link: units/link.pas"},
        {"up/secret.txt", "Workspace path is a symbolic link: up/secret.txt"},
        {"units/Missing.pas", "Workspace file not found: units/Missing.pas"},
        {"units", "Workspace file not found: units"},
        {"units/pipe.pas", "Workspace file not found: units/pipe.pas"},
        {"units/A.pas/x", "Invalid path in project.json: units/A.pas/x"},
    };
    for (const auto& [path, message] : cases)
        Expect(entry(path), message);
    // The design of a form follows the same rule.
    Expect("{\"files\":[{\"path\":\"units/A.pas\",\"kind\":\"WyxFormCode\",\"dfm\":\"../secret.txt\"}]}",
           QStringLiteral("Invalid path in project.json: ../secret.txt"));
    // A valid JSON array is refused just like the cut-off text below, because the root must be an
    // object.
    Expect("[1]", QStringLiteral("Invalid project.json"));
    Expect("{\"files\":", QStringLiteral("Invalid project.json"));
}

TEST_F(Workspace, ImportWithoutIndexOrFilesArray)
{
    TIDEProject q;
    AddUnit(q, QStringLiteral("Kept"), ukCode, {});
    // The folder itself does not exist yet; the next attempt has the folder but no index in it.
    EXPECT_THROW(ImportWorkspace(&q, Dir()), EQuorvelException);
    QDir().mkpath(Dir());
    try {
        ImportWorkspace(&q, Dir());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("project.json not found in workspace"));
    }
    EXPECT_EQ(q.Count(), 1);
    // An index without a byte order mark is accepted, and a "files" value that is not an array
    // counts as an empty list. That is a successful import, so it clears the project.
    WriteAll(File(QStringLiteral("project.json")), "{\"files\":{}}");
    ImportWorkspace(&q, Dir());
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.ActiveIndex(), -1);
    EXPECT_THROW(ImportWorkspace(nullptr, Dir()), EQuorvelException);
    EXPECT_THROW(ExportWorkspace(&q, QString(), QString(), QString()), EQuorvelException);
}

TEST_F(Workspace, WritesRefuseASymbolicLinkOnTheWay)
{
    QDir().mkpath(Dir());
    const QString outside = data.Root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    // The link stands where the export needs its folder for units.
    ASSERT_EQ(::symlink(outside.toUtf8().constData(), File(QStringLiteral("units")).toUtf8().constData()), 0);
    TIDEProject p;
    AddUnit(p, QStringLiteral("Main"), ukCode, {QStringLiteral("x")});
    EXPECT_THROW(ExportWorkspace(&p, Dir(), QString(), QString()), EQuorvelException);
    EXPECT_TRUE(QDir(outside).isEmpty());
    // Removes the link, not the folder it points to, which serves as a target again below.
    QFile::remove(File(QStringLiteral("units")));
    // The target does not exist, so a plain open for writing would follow the link and create it
    // outside the workspace.
    ASSERT_EQ(::symlink((outside + QStringLiteral("/m.json")).toUtf8().constData(),
                        File(QStringLiteral(".quorvel-publish.json")).toUtf8().constData()), 0);
    TAppPublishMeta meta;
    meta.Branch = QStringLiteral("main");
    EXPECT_THROW(WritePublishMarker(Dir(), meta), EQuorvelException);
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/m.json")));
}

TEST_F(Workspace, GitIgnoreIsWrittenOnceAndDebugJsonExcludedOnce)
{
    EnsureGitIgnore(Dir());
    const QByteArray seven = kBom + "*.local\r\n*.tmp\r\n*.bak\r\nThumbs.db\r\nDesktop.ini\r\n*.zip\r\n.quorvel-publish.json\r\n";
    EXPECT_EQ(ReadAll(File(QStringLiteral(".gitignore"))), seven);
    // A file that is already there is kept byte for byte, without a byte order mark or further
    // entries.
    WriteAll(File(QStringLiteral(".gitignore")), "mine\n");
    EnsureGitIgnore(Dir());
    EXPECT_EQ(ReadAll(File(QStringLiteral(".gitignore"))), QByteArray("mine\n"));
    EnsureDebugJsonExcluded(Dir()); // not a repository: nothing
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral(".git"))));
    // The text has no line break at its end, so one must be added before the new entry; otherwise
    // the entry would become part of the comment.
    WriteAll(File(QStringLiteral(".git/info/exclude")), "# git ls-files --others --exclude-from=.git/info/exclude");
    EnsureDebugJsonExcluded(Dir());
    EnsureDebugJsonExcluded(Dir());
    EXPECT_EQ(ReadAll(File(QStringLiteral(".git/info/exclude"))),
              QByteArray("# git ls-files --others --exclude-from=.git/info/exclude\n/debug.json\n"));
}

TEST_F(Workspace, PublishMarkerRoundTripAndOddMarkers)
{
    TAppPublishMeta meta, back;
    EXPECT_FALSE(ReadPublishMarker(Dir(), back));
    // A blank workspace path counts as having no marker.
    EXPECT_FALSE(ReadPublishMarker(QStringLiteral("  "), back));
    meta.Branch = QString::fromUtf8("dal/ğ");
    meta.Sha = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    meta.ShortSha = QStringLiteral("0123456");
    meta.PublishedAtIso = QStringLiteral("2026-12-26T23:00:00");
    WritePublishMarker(Dir(), meta);
    // The marker escapes non-ASCII letters, unlike project.json, which keeps them as UTF-8.
    EXPECT_EQ(ReadAll(File(QStringLiteral(".quorvel-publish.json"))),
              kBom + "{\"branch\":\"dal/\\u011F\",\"sha\":\"0123456789abcdef0123456789abcdef01234567\",\"shortSha\":\"0123456\","
                     "\"publishedAt\":\"2026-12-26T23:00:00\"}");
    ASSERT_TRUE(ReadPublishMarker(Dir(), back));
    EXPECT_EQ(back.Branch, meta.Branch);
    EXPECT_EQ(back.DisplayLine(), QString::fromUtf8("dal/ğ @ 0123456"));
    // A full SHA without a short one yields its first seven characters. A branch alone is shown
    // without the separator, and a marker with neither, or one that is not JSON, counts as absent.
    const std::pair<QByteArray, QString> cases[] = {
        {"{\"sha\":\"0123456789abcdef0123456789abcdef01234567\"}", " @ 0123456"},
        {"{}", QString()},
        {"not json", QString()},
        {"{\"branch\":null,\"sha\":null}", QString()},
        {"{\"branch\":\"b\"}", "b"},
    };
    for (const auto& [text, line] : cases) {
        WriteAll(File(QStringLiteral(".quorvel-publish.json")), text);
        // The same variable is filled in turn by the cases, so an empty line also proves that
        // earlier values were cleared.
        EXPECT_EQ(ReadPublishMarker(Dir(), back), !line.isEmpty()) << text.constData();
        EXPECT_EQ(back.DisplayLine(), line) << text.constData();
    }
}

} // namespace
