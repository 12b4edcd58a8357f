/*
 * Converts between the IDE's list of documents and a folder of plain text files with a JSON index.
 * Export collects names, texts and index entries in memory, writes the unit files and then the
 * index that lists them. Import runs the other way in passes: it reads the index and prepares the
 * paths, loads the files, perhaps on several threads, and replaces the project's documents only
 * once no unit has failed. The remaining functions keep small helper files beside the project: the
 * ignore lists and the publish marker. Paths inside the folder are resolved by the workspace path
 * functions, which refuse symbolic links below the root.
 */
#include "ide/workspace/workspaceio.h"

#include "ide/model/appcontext.h"
#include "ide/model/directives.h"
#include "ide/model/jsonio.h"
#include "ide/model/project.h"
#include "ide/workspace/workspacepaths.h"
#include "platform/json/json.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <exception>
#include <limits>
#include <thread>
#include <sys/stat.h>
#include <vector>

namespace {

const QString kProjectJson = QStringLiteral("project.json");
const QString kMarker = QStringLiteral(".quorvel-publish.json");

// The target is resolved again for each file, so a link on the way, or a folder where the file
// should go, raises before anything is written.
void WriteWorkspaceText(const QString& AFolder, const QString& ARelative, const QString& AText)
{
    Paths::WriteFileAtomicOrRaise(WorkspaceWritePath(AFolder, ARelative), EncodeTextBytes(AText, TTextEncoding::Utf8Bom));
}

// A subfolder of the workspace that the export writes into: never a symbolic link.
void EnsureSubdir(const QString& AFolder, const QString& AName)
{
    const QString path = Paths::Combine(AFolder, AName);
    struct stat st;
    // lstat looks at the entry itself. EnsureDir alone would not do here, because its isDir check
    // follows a link and would accept one that points to a folder elsewhere.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            throw EQuorvelException(QStringLiteral("Workspace path is a symbolic link: %1").arg(AName));
        if (!S_ISDIR(st.st_mode))
            throw EInOutError(QStringLiteral("Cannot create folder \"%1\": not a folder").arg(path), ENOTDIR);
        return;
    }
    EnsureDir(path);
}

// Only CR LF counts as a final line break. An empty text stays empty, so a unit without code does
// not turn into a file with one blank line.
QString WithFinalLineBreak(const QString& AText)
{
    if (AText.isEmpty() || AText.endsWith(QLatin1String("\r\n")))
        return AText;
    return AText + QStringLiteral("\r\n");
}

// The limit counts UTF-16 units. If a surrogate pair sits at indexes 99 and 100, the cut falls
// back to 99 units and drops the whole character.
QString CutName(const QString& AName)
{
    if (AName.size() <= kMaxUnitFileBaseLength)
        return AName;
    qsizetype n = kMaxUnitFileBaseLength;
    if (AName[n - 1].isHighSurrogate())
        --n; // never split a character
    return AName.left(n);
}

// Hands out base names that are unique in one folder, ignoring case.
class TBaseNames {
public:
    // Taking "Main", "main" and "MAIN" in that order gives "Main", "main_2" and "MAIN_3", since
    // "MAIN_2" matches "main_2" ignoring case. The suffix is added after the cut, so a numbered
    // name can be longer than the limit. Results depend on the order of the calls, which in export
    // is the document order.
    QString Take(const QString& AUnitName)
    {
        const QString base = CutName(SanitizeUnitFileName(AUnitName));
        QString name = base;
        for (int n = 2; FUsed.contains(name.toCaseFolded()); ++n)
            name = base + u'_' + QString::number(n);
        FUsed.insert(name.toCaseFolded());
        return name;
    }

private:
    // Names already handed out, in case-folded form; lookups must fold the same way.
    QSet<QString> FUsed;
};

// Import stores the index's kind text in ValStr, so that text is written back unchanged on the
// next export. The name derived from Kind only fills in when ValStr is empty.
QString KindText(const TIDEDocument* ADoc)
{
    return ADoc->ValStr.isEmpty() ? UnitKindTypeName(ADoc->Kind) : ADoc->ValStr;
}

QString ReadmeText(const QString& ATitle, const QString& ADescription)
{
    QString s = (ATitle.isEmpty() ? QStringLiteral("# Quorvel Project") : QStringLiteral("# ") + ATitle) +
                QStringLiteral("\r\n\r\n");
    if (!ADescription.isEmpty())
        s += ADescription + QStringLiteral("\r\n\r\n");
    s += QStringLiteral("Managed by Quorvel IDE. Source of truth for the product is the Quorvel API;\r\n"
                        "this folder is the optional Git workspace.\r\n");
    return s;
}

// One unit as read from the workspace, before the project is touched. Its texts are already
// the model's line lists: the documents share them (no second split, no copy of the lines), and
// the previous project is freed only after everything new is allocated.
struct TImportedUnit {
    QString Name, GuidCod, GuidDes, ModName, Kind;
    // What the text in Kind maps to. Both are kept: this one steers the import, the text goes back
    // into the document.
    TIDEUnitKind UnitKind = ukCode;
    TStringList Code, FormText;
    bool IsOpen = false;
    // Set only for a form's code entry that names a "dfm". Without it FormFile is never read and
    // the document gets no design text.
    bool HasFormText = false;
    // The two files, checked and their folders opened, or what went wrong there.
    TWorkspaceFileReader::TPrepared CodeFile, FormFile;
    // Path errors are held here instead of thrown at once, so that an earlier unit whose file
    // cannot be read still has its error reported first.
    std::exception_ptr CodeFileError, FormFileError;
    // The first failure of this unit in the order a one-by-one import meets them.
    std::exception_ptr Error;
};

// Projects with fewer files are read on the calling thread alone.
constexpr size_t kParallelImportFiles = 64;
// Includes the calling thread, so at most three extra threads are started.
constexpr unsigned kMaxImportThreads = 4;

// The text as the model's lines, the list reserved for them first.
void SetLinesOf(TStringList& AList, const QString& AText)
{
    // Line breaks plus one is enough room: "a\nb" has one break and gets capacity 2. The clamp
    // keeps a huge count from overflowing the int parameter.
    AList.SetCapacity(int(qMin<qsizetype>(AText.count(u'\n') + 1, std::numeric_limits<int>::max())));
    AList.SetText(AText);
}

// A workspace text file: UTF-8 with or without a byte order mark (decoded straight from the
// bytes read), UTF-16 by its mark.
QString DecodeWorkspaceText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return DecodeTextBytes(bytes);
}

} // namespace

void EnsureDir(const QString& APath)
{
    if (APath.isEmpty() || QFileInfo(APath).isDir())
        return;
    // The second isDir check confirms the result instead of relying on mkpath's return value
    // alone. The error code is EACCES whatever the real cause was.
    if (!QDir().mkpath(APath) || !QFileInfo(APath).isDir())
        throw EInOutError(QStringLiteral("Cannot create folder \"%1\"").arg(APath), EACCES);
}

// For example " Data.Utils.pas " becomes "Data_Utils", and "X.pas.dfm" becomes "X_pas" because
// only one extension is removed. Different names can end up equal, which is why export passes the
// result through TBaseNames.
QString SanitizeUnitFileName(const QString& AUnitName)
{
    QString name = AUnitName.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Unit");
    if (name.endsWith(QLatin1String(".pas"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".dfm"), Qt::CaseInsensitive))
        name.chop(4);
    QString out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = name[i].unicode();
        qsizetype width = 1;
        // A surrogate pair is judged as one character: a letter outside the basic plane keeps both
        // halves, while an emoji becomes a single "_". A lone half never counts as a letter and is
        // replaced too.
        if (name[i].isHighSurrogate() && i + 1 < n && name[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(name[i], name[i + 1]);
            width = 2;
        }
        bool keep = cp == U'_' || cp == U'-';
        if (!keep && !QChar::isSurrogate(cp)) {
            // Combining marks are not in this list, so an "e" followed by a separate accent
            // character becomes "e_".
            switch (QChar::category(cp)) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Modifier:
            case QChar::Letter_Other:
            case QChar::Number_DecimalDigit:
                keep = true;
                break;
            default:
                break;
            }
        }
        if (keep)
            out.append(name.mid(i, width));
        else
            out.append(u'_');
        // Skips the second half of a pair; the loop's own step does the rest.
        i += width - 1;
    }
    return out;
}

void ExportWorkspace(TIDEProject* AProject, const QString& AFolder, const QString& ATitle, const QString& ADescription)
{
    if (!AProject)
        throw EQuorvelException(QStringLiteral("Project is not assigned"));
    if (AFolder.isEmpty())
        throw EQuorvelException(QStringLiteral("Workspace folder is empty"));
    // The root has to exist before the subfolders are checked, and WorkspaceWritePath later needs
    // it to find the canonical path.
    EnsureDir(AFolder);
    EnsureSubdir(AFolder, QStringLiteral("units"));
    EnsureSubdir(AFolder, QStringLiteral("classes"));
    EnsureSubdir(AFolder, QStringLiteral("forms"));

    JsonObject index;
    index.AddString(QStringLiteral("title"), ATitle);
    index.AddString(QStringLiteral("description"), ADescription);
    const TAppContext& ctx = AppContext();
    // The two GUIDs are written only when something is selected. ImportWorkspace does not read
    // them back.
    if (ctx.HasFirm())
        index.AddString(QStringLiteral("firmGUID"), ctx.SelectedFirm().GUID);
    if (ctx.HasProject())
        index.AddString(QStringLiteral("projectGUID"), ctx.SelectedProject().GUID);
    JsonArray* files = index.AddArray(QStringLiteral("files"));

    // One set of names per folder, so a class and a form that are both called "Main" each keep the
    // plain name.
    TBaseNames unitNames, classNames, formNames;
    std::vector<std::pair<QString, QString>> writes; // relative path, text
    for (int i = 0; i < AProject->Count(); ++i) {
        const TIDEDocument* doc = AProject->GetDocument(i);
        // A form yields two files and two index entries. The code entry also carries the design's
        // path and GUID, so import can rebuild the whole form from it and skip the design entry.
        if (doc->Kind == ukForm) {
            const QString base = formNames.Take(doc->Name);
            const QString pas = QStringLiteral("forms/") + base + QStringLiteral(".pas");
            const QString dfm = QStringLiteral("forms/") + base + QStringLiteral(".dfm");
            writes.emplace_back(pas, WithFinalLineBreak(CodeForUpload(doc)));
            writes.emplace_back(dfm, doc->ContentDes().Text());
            JsonObject* code = files->AddObject();
            code->AddString(QStringLiteral("path"), pas);
            code->AddString(QStringLiteral("guid"), doc->GuidCod);
            code->AddString(QStringLiteral("module"), doc->ModName);
            code->AddString(QStringLiteral("kind"), QStringLiteral("WyxFormCode"));
            code->AddString(QStringLiteral("name"), doc->Name);
            code->AddString(QStringLiteral("dfm"), dfm);
            code->AddString(QStringLiteral("guidDes"), doc->GuidDes);
            code->AddBoolean(QStringLiteral("isOpen"), doc->IsOpen);
            JsonObject* design = files->AddObject();
            design->AddString(QStringLiteral("path"), dfm);
            design->AddString(QStringLiteral("guid"), doc->GuidDes);
            design->AddString(QStringLiteral("module"), doc->ModName);
            design->AddString(QStringLiteral("kind"), QStringLiteral("WyxFormDesign"));
            design->AddString(QStringLiteral("name"), doc->Name + QStringLiteral(".dfm"));
            continue;
        }
        const bool isClass = doc->Kind == ukClass;
        const QString base = (isClass ? classNames : unitNames).Take(doc->Name);
        const QString path = (isClass ? QStringLiteral("classes/") : QStringLiteral("units/")) + base + QStringLiteral(".pas");
        // Classes, like forms, take their text from CodeForUpload, and import runs StripDirectives
        // on exactly these two kinds. Change one side only together with the other. Other units
        // are written as they stand in the model.
        writes.emplace_back(path, isClass ? WithFinalLineBreak(CodeForUpload(doc)) : doc->ContentCod().Text());
        JsonObject* entry = files->AddObject();
        entry->AddString(QStringLiteral("path"), path);
        entry->AddString(QStringLiteral("guid"), doc->GuidCod);
        entry->AddString(QStringLiteral("module"), doc->ModName);
        entry->AddString(QStringLiteral("kind"), KindText(doc));
        entry->AddString(QStringLiteral("name"), doc->Name);
        entry->AddBoolean(QStringLiteral("isOpen"), doc->IsOpen);
    }
    // Writing starts only after every document has been converted, so an error while converting
    // leaves the existing files as they were.
    for (const auto& [path, text] : writes)
        WriteWorkspaceText(AFolder, path, text);
    // The index follows the unit files: if one of those writes fails, the old index stays in place
    // and no new one names files that were never written.
    WriteWorkspaceText(AFolder, kProjectJson, WriteJson(index, JsonStyle::Raw));
    WriteWorkspaceText(AFolder, QStringLiteral("README.md"), ReadmeText(ATitle, ADescription));
}

void ImportWorkspace(TIDEProject* AProject, const QString& AFolder)
{
    if (!AProject)
        throw EQuorvelException(QStringLiteral("Project is not assigned"));
    // A blank or missing folder gives the same message as a folder without an index.
    if (AFolder.trimmed().isEmpty() || !QFileInfo(AFolder).isDir())
        throw EQuorvelException(QStringLiteral("project.json not found in workspace"));
    const QString root = CanonicalWorkspaceRoot(AFolder);
    const QString indexPath = ResolveBelowWorkspaceRoot(root, kProjectJson, false);
    if (!QFileInfo(indexPath).isFile())
        throw EQuorvelException(QStringLiteral("project.json not found in workspace"));
    const std::unique_ptr<JsonObject> index = ParseJsonObject(QStringView(ReadTextFile(indexPath)));
    if (!index)
        throw EQuorvelException(QStringLiteral("Invalid project.json"));

    // Owns the folder handles that the prepared files refer to, so it must outlive all reading
    // below.
    TWorkspaceFileReader reader(root);
    std::vector<TImportedUnit> units;
    const JsonArray* files = index->GetArray(QStringLiteral("files"));
    if (files)
        units.reserve(size_t(files->Count()));
    // The index first; each unit's paths are checked and their folders opened in list order.
    for (qsizetype i = 0; files && i < files->Count(); ++i) {
        TImportedUnit u;
        try {
            const JsonObject* e = files->At(i)->AsObject();
            if (!e)
                continue;
            u.Kind = e->GetString(QStringLiteral("kind"));
            // The matching code entry already names this file, so a second unit for it would be a
            // duplicate.
            if (SameText(u.Kind, QStringLiteral("WyxFormDesign")))
                continue;
            const QString path = e->GetString(QStringLiteral("path"));
            u.Name = e->GetString(QStringLiteral("name"));
            u.GuidCod = e->GetString(QStringLiteral("guid"));
            u.GuidDes = e->GetString(QStringLiteral("guidDes"));
            u.ModName = e->GetString(QStringLiteral("module"), kUnitModule);
            const JsonValue* open = e->Find(QStringLiteral("isOpen"));
            // Only a real JSON true counts as open; a text or a number does not. The main module
            // is opened whatever the index says.
            u.IsOpen = (open && open->IsBoolean() && open->AsBoolean()) || SameText(u.ModName, kMainModule);
            u.UnitKind = UnitKindFromTypeName(u.Kind, false);
            u.HasFormText = SameText(u.Kind, QStringLiteral("WyxFormCode")) && e->Contains(QStringLiteral("dfm"));
            const QString dfm = u.HasFormText ? e->GetString(QStringLiteral("dfm")) : QString();
            // A bad code path does not end the pass: the form's path is still prepared and both
            // errors wait in the unit. readUnit looks at the code error first.
            try {
                u.CodeFile = reader.Prepare(path);
            } catch (...) {
                u.CodeFileError = std::current_exception();
            }
            if (u.HasFormText) {
                try {
                    u.FormFile = reader.Prepare(dfm);
                } catch (...) {
                    u.FormFileError = std::current_exception();
                }
            }
        } catch (...) {
            // Nothing after an unreadable entry counts.
            u.Error = std::current_exception();
            // The failed entry is kept as the last unit so that its error takes its place in list
            // order. Later entries cannot matter, because the import will fail at this one or
            // earlier.
            units.push_back(std::move(u));
            break;
        }
        units.push_back(std::move(u));
    }

    // Then the files, on a few threads for a large project: each unit is read, decoded and split
    // into lines by one thread; a unit's failure is kept for it.
    auto readUnit = [&reader](TImportedUnit& u) {
        // May run on several threads at once: it changes nothing but its own unit and uses only
        // the reader's const Read. Prepare, which adds to the reader's folder table, therefore
        // stays in the single-threaded pass above. Exceptions are caught here because one that
        // left a thread function would end the program.
        if (u.Error)
            return;
        try {
            if (u.CodeFileError)
                std::rethrow_exception(u.CodeFileError);
            SetLinesOf(u.Code, DecodeWorkspaceText(reader.Read(u.CodeFile)));
            if (u.UnitKind == ukForm || u.UnitKind == ukClass)
                StripDirectives(u.Code);
            if (u.HasFormText) {
                if (u.FormFileError)
                    std::rethrow_exception(u.FormFileError);
                SetLinesOf(u.FormText, DecodeWorkspaceText(reader.Read(u.FormFile)));
            }
        } catch (...) {
            u.Error = std::current_exception();
        }
    };
    // The threshold counts units, so a form with its two files counts once. With 63 units one
    // thread is used; with 64 units and 8 cores, four. hardware_concurrency may return 0, which
    // the lower bound turns into 1.
    const unsigned threads = units.size() < kParallelImportFiles
                                 ? 1
                                 : qBound(1u, std::thread::hardware_concurrency(), kMaxImportThreads);
    if (threads == 1) {
        for (TImportedUnit& u : units)
            readUnit(u);
    } else {
        // Each fetch-and-add hands an index to exactly one thread, so units need no lock. The
        // vector must not change size while the threads run.
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i = next++; i < units.size(); i = next++)
                readUnit(units[i]);
        };
        std::vector<std::thread> pool;
        pool.reserve(threads - 1);
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work);
        // The calling thread takes a share of the work, which is why the pool holds one thread
        // fewer.
        work();
        // After the joins no thread touches the units any more, and their results are visible
        // here.
        for (std::thread& t : pool)
            t.join();
    }
    // The first failure in list order is the import's.
    for (const TImportedUnit& u : units)
        if (u.Error)
            std::rethrow_exception(u.Error);

    // Everything is read: now replace.
    AProject->Clear();
    for (const TImportedUnit& u : units) {
        TIDEDocument* doc = AProject->AddDocument();
        doc->GuidCod = u.GuidCod;
        doc->GuidDes = u.GuidDes;
        doc->ModName = u.ModName;
        doc->Name = u.Name;
        // The index's own kind text is kept, so KindText can write it back on a later export.
        doc->ValStr = u.Kind;
        doc->IsOpen = u.IsOpen;
        doc->Kind = u.UnitKind;
        doc->ContentCod().Assign(u.Code);
        if (u.HasFormText)
            doc->ContentDes().Assign(u.FormText);
    }
    // The first open document in list order becomes the active one; if none is open, no active
    // index is set here.
    for (int i = 0; i < AProject->Count(); ++i)
        if (AProject->GetDocument(i)->IsOpen) {
            AProject->SetActiveIndex(i);
            break;
        }
}

QString WorkspaceUnitsJson(const QString& AFolder)
{
    TIDEProject project;
    ImportWorkspace(&project, AFolder);
    return ProjectToJson(&project);
}

void EnsureGitIgnore(const QString& AFolder)
{
    if (AFolder.trimmed().isEmpty())
        return;
    EnsureDir(AFolder);
    // Resolved before the existence test, so a ".gitignore" that is a link or a folder raises
    // instead of passing as present.
    const QString path = WorkspaceWritePath(AFolder, QStringLiteral(".gitignore"));
    if (QFileInfo::exists(path))
        return;
    WriteWorkspaceText(AFolder, QStringLiteral(".gitignore"),
                       QStringLiteral("*.local\r\n*.tmp\r\n*.bak\r\nThumbs.db\r\nDesktop.ini\r\n*.zip\r\n.quorvel-publish.json\r\n"));
}

void EnsureDebugJsonExcluded(const QString& AFolder)
{
    // Needs ".git" to be a folder. In a linked worktree or a submodule it is a file, and then
    // nothing is done.
    if (AFolder.trimmed().isEmpty() || !QFileInfo(Paths::Combine(AFolder, QStringLiteral(".git"))).isDir())
        return;
    const QString rel = QStringLiteral(".git/info/exclude");
    const QString path = WorkspaceWritePath(AFolder, rel);
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        bytes = ReadFileBytes(path);
        // Trimming lets a line that ends in CR LF match as well, so repeated calls do not add the
        // entry twice.
        for (const QByteArray& line : bytes.split('\n'))
            if (line.trimmed() == "/debug.json")
                return;
        // Closes an unfinished last line. Otherwise "*.log" and the new entry would merge into the
        // single pattern "*.log/debug.json".
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += '\n';
    }
    bytes += "/debug.json\n";
    // Written as raw bytes, not through WriteWorkspaceText: the existing lines keep their exact
    // bytes and no byte order mark is put in front.
    Paths::WriteFileAtomicOrRaise(path, bytes);
}

void WritePublishMarker(const QString& AFolder, const TAppPublishMeta& AMeta)
{
    if (AFolder.trimmed().isEmpty())
        return;
    EnsureDir(AFolder);
    WriteWorkspaceText(AFolder, kMarker, PublishMetaToJson(AMeta));
}

bool ReadPublishMarker(const QString& AFolder, TAppPublishMeta& AMeta)
{
    // Cleared first, so the early returns below leave an empty record and not the caller's old
    // values.
    AMeta = TAppPublishMeta();
    if (AFolder.trimmed().isEmpty() || !QFileInfo(AFolder).isDir())
        return false;
    // The marker need not exist: a missing one leads to false below, while a symbolic link in its
    // place still raises.
    const QString path = ResolveWorkspacePath(AFolder, kMarker, false);
    if (!QFileInfo(path).isFile())
        return false;
    return PublishMetaFromJson(ReadTextFile(path), AMeta);
}
