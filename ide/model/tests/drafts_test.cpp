// The drafts store.

#include "ide/model/apppaths.h"
#include "ide/model/directives.h"
#include "ide/model/draftstore.h"
#include "ide/model/jsonio.h"
#include "platform/json/json.h"
#include "test_util.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The drafts store writes a project's dirty units to a JSON file and later matches them to a
// freshly loaded project to restore unsaved edits. Each test builds a fixture with a temporary
// data folder and the demo project, then writes drafts through the store or puts raw bytes in
// place to control what is read. Loading has to come before counting or applying. A draft's base
// fingerprint is what tells a changed server copy from an unchanged one.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Members are constructed in declaration order, so Data is in place before File asks for its path
// and before the constructor body loads the project.
struct Fixture {
    TempDataDir Data;
    QString File = ProjectDraftsPath("F1", "P 1");
    TIDEProject Project;
    Fixture() { ProjectFromJson(&Project, ReadFixture("demo_project.json")); }
    // Hidden files are listed too, so a leftover temporary file would fail the folder checks.
    QStringList FolderFiles() const { return QDir(ProjectsDir()).entryList(QDir::Files | QDir::Hidden); }
};

TEST(IdeDrafts, WritesDirtyUnitsOnly)
{
    Fixture f;
    TIDEDocument* form = f.Project.GetDocument(1);
    SetEditorCodeText(form, QString::fromUtf8("begin\r\n  Caption := 'Değişti';\r\nend."));
    form->MarkDirty();
    TIDEDraftStore store(f.File);
    store.WriteDirty(&f.Project);
    const QByteArray bytes = ReadBytes(f.File);
    // The file starts with a UTF-8 byte order mark, three bytes that the content check then skips.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    for (char c : bytes.mid(3))
        ASSERT_GE(uchar(c), 0x20) << "not pure ASCII";
    std::unique_ptr<JsonObject> root = ParseJsonObject(bytes);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->NameAt(0), "version");
    EXPECT_EQ(root->NameAt(1), "savedAt");
    EXPECT_EQ(root->NameAt(2), "drafts");
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)").match(root->GetString("savedAt")).hasMatch());
    const JsonArray* drafts = root->GetArray("drafts");
    ASSERT_EQ(drafts->Count(), 1);
    const JsonObject* d = drafts->At(0)->AsObject();
    // The order of the keys is part of the check, as NameAt reads by position.
    const QStringList keys = {"name", "kind", "guidCod", "guidDes", "contentCod", "contentDes", "contentEvents", "baseFingerprint"};
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(d->NameAt(i), keys[i]);
    EXPECT_EQ(d->GetInteger("kind"), 2);
    // The base is the fingerprint of the last saved state, not of the edited text, so a later load
    // can compare it with the server's copy.
    EXPECT_EQ(d->GetString("baseFingerprint"), form->LastSavedFingerprint());
    // The blank in "P 1" becomes an underscore in the file name, and no second file remains after
    // the write.
    EXPECT_EQ(f.FolderFiles(), QStringList({"F1_P_1.drafts.json"}));

    // With no dirty unit left, WriteDirty deletes the file instead of writing an empty list, so
    // stale drafts cannot be offered later.
    form->ClearDirty();
    store.WriteDirty(&f.Project);
    EXPECT_FALSE(QFile::exists(f.File));
    EXPECT_TRUE(f.FolderFiles().isEmpty());
    store.WriteDirty(&f.Project);  // nothing to delete is fine
    store.WriteDirty(nullptr);
}

TEST(IdeDrafts, ReloadPendingServerChangedAndApply)
{
    Fixture f;
    TIDEDocument* form = f.Project.GetDocument(1);
    TIDEDocument* helper = f.Project.GetDocument(2);
    form->ContentCod().SetText("edited");
    form->MarkDirty();
    helper->MarkDirty();  // dirty, texts unchanged: not pending
    TIDEDraftStore store(f.File);
    store.WriteDirty(&f.Project);

    // A second project from the same fixture plays the part of reopening: it has the server's text
    // and none of the edits.
    TIDEProject fresh;
    ProjectFromJson(&fresh, ReadFixture("demo_project.json"));
    TIDEDraftStore reader(f.File);
    ASSERT_TRUE(reader.LoadDrafts());
    // Both dirty units are stored, but just one counts as pending because the helper's draft
    // equals the loaded document.
    EXPECT_EQ(reader.Drafts().size(), 2);
    EXPECT_EQ(reader.LastError(), "");
    EXPECT_GT(reader.SavedAt(), 40000.0);
    EXPECT_EQ(reader.PendingCount(&fresh), 1);
    EXPECT_EQ(reader.ServerChangedCount(&fresh), 0);

    // The server's Form1 changed since.
    TIDEDocument* serverForm = fresh.GetDocument(1);
    serverForm->ContentCod().SetText("server edit");
    // Capturing makes the new text the saved state, so its fingerprint no longer equals the base
    // kept in the draft.
    serverForm->CaptureLastSaved();
    EXPECT_EQ(reader.ServerChangedCount(&fresh), 1);
    const QString fp = serverForm->LastSavedFingerprint();
    // A changed server copy is counted but does not stop the restore: the draft's text replaces
    // "server edit".
    const TIDEDraftRestoreResult r = reader.ApplyTo(&fresh);
    EXPECT_EQ(r.Restored, 1);
    EXPECT_EQ(r.ServerChanged, 1);
    EXPECT_TRUE(serverForm->IsDirty());
    EXPECT_FALSE(fresh.GetDocument(2)->IsDirty());
    EXPECT_EQ(serverForm->ContentCod().Text(), "edited\r\n");
    // Applying leaves the saved fingerprint alone, so the restored text still shows as an edit
    // against the server's version.
    EXPECT_EQ(serverForm->LastSavedFingerprint(), fp);
    EXPECT_EQ(reader.PendingCount(&fresh), 0);  // applied drafts equal the documents now

    reader.Clear();
    EXPECT_FALSE(QFile::exists(f.File));
    EXPECT_EQ(reader.SavedAt(), 0.0);
    // A missing file is an ordinary state: loading returns false and sets no error.
    EXPECT_FALSE(reader.LoadDrafts());
    EXPECT_EQ(reader.LastError(), "");
}

TEST(IdeDrafts, MalformedFiles)
{
    Fixture f;
    struct Case { QByteArray bytes; bool loaded; const char* error; };
    // Broken JSON and a missing drafts array give different messages. An array whose entries are
    // all unusable loads nothing yet reports no error, and an unreadable savedAt does not reject
    // the drafts: the time just stays 0.
    const Case cases[] = {
        {"", false, "Drafts file is not valid JSON."},
        {"\xEF\xBB\xBF{", false, "Drafts file is not valid JSON."},
        {"[]", false, "Drafts file has no drafts array."},
        {R"({"drafts":{}})", false, "Drafts file has no drafts array."},
        {R"({"drafts":[{"name":"  "},1,null]})", false, ""},
        {R"({"savedAt":"yesterday","drafts":[{"name":"Form1"}]})", true, ""},
        {"\xEF\xBB\xBF{\"drafts\":[{\"name\":\"A\",\"kind\":7},{\"name\":\"B\",\"kind\":\"x\"},{\"name\":\"C\",\"kind\":3},"
         "{\"name\":\"D\",\"kind\":1e300},{\"name\":\"E\",\"kind\":\"2\"}]}", true, ""},
    };
    for (const Case& c : cases) {
        WriteBytes(f.File, c.bytes);
        TIDEDraftStore store(f.File);
        EXPECT_EQ(store.LoadDrafts(), c.loaded) << c.bytes.constData();
        EXPECT_EQ(store.LastError(), QString::fromLatin1(c.error)) << c.bytes.constData();
        EXPECT_EQ(store.SavedAt(), 0.0);
    }
    // The last table row is still on disk and is read again here. Kinds 7, "x" and 1e300 fall back
    // to 1, while 3 and the numeric string "2" are accepted.
    TIDEDraftStore store(f.File);
    ASSERT_TRUE(store.LoadDrafts());
    QList<int> kinds;
    for (const TIDEDraft& d : store.Drafts())
        kinds << d.Kind;
    EXPECT_EQ(kinds, QList<int>({1, 1, 3, 1, 2}));
}

TEST(IdeDrafts, MatchingByGuidThenName)
{
    Fixture f;
    // An empty or unmatched guid falls back to the name, ignoring case, so form1 and helper find
    // their units. Other is matched by its guid, and Ghost finds nothing, which makes three
    // pending out of four.
    WriteBytes(f.File, R"({"drafts":[{"name":"form1","guidCod":"","contentCod":"a"},)"
                       R"({"name":"helper","guidCod":"{nomatch}","contentCod":"b"},)"
                       R"({"name":"Ghost","contentCod":"c"},)"
                       R"({"name":"Other","guidCod":"{0b7c1e52-4a3d-4f7e-9c11-2d5a6b7c8d05}","contentCod":"d"}]})");
    TIDEDraftStore store(f.File);
    ASSERT_TRUE(store.LoadDrafts());
    EXPECT_EQ(store.PendingCount(&f.Project), 3);
    EXPECT_EQ(store.ServerChangedCount(&f.Project), 0);  // no base fingerprints
    store.ApplyTo(&f.Project);
    EXPECT_EQ(f.Project.GetDocument(1)->ContentCod().Text(), "a\r\n");
    EXPECT_EQ(f.Project.GetDocument(2)->ContentCod().Text(), "b\r\n");
    EXPECT_EQ(f.Project.GetDocument(3)->ContentCod().Text(), "d\r\n");
}

TEST(IdeDrafts, WriteFailureKeepsOldFile)
{
    Fixture f;
    f.Project.GetDocument(1)->MarkDirty();
    TIDEDraftStore store(f.File);
    store.WriteDirty(&f.Project);
    const QByteArray before = ReadBytes(f.File);
    // A folder where the file should go cannot be replaced.
    TIDEDraftStore blocked(ProjectsDir());
    EXPECT_ANY_THROW(blocked.WriteDirty(&f.Project));
    EXPECT_EQ(ReadBytes(f.File), before);
}

} // namespace
