// Fuzz target: bytes as project JSON, as a drafts file and as settings.json. Nothing may crash,
// leak or hang; a project that loads must write JSON that loads back to the same documents
// (texts that hold the bracket escapes themselves aside: reading decodes them; units whose names
// collide or hold a line break aside: records pair by name, directives are one line), and that
// JSON is a fixed point.
#include "ide/model/apiconfig.h"
#include "ide/model/apppaths.h"
#include "ide/model/draftstore.h"
#include "ide/model/jsonio.h"

#include "platform/rtl/strutils.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString Describe(const TIDEProject& p)
{
    QString out = QString::number(p.ActiveIndex());
    for (int i = 0; i < p.Count(); ++i) {
        const TIDEDocument* d = p.GetDocument(i);
        out += QStringLiteral("\x02%1\x01%2\x01%3\x01%4\x01%5\x01%6\x01%7\x01%8\x01%9")
                   .arg(d->Name, d->ModName, d->ValStr, d->GuidCod, d->GuidDes, QString::number(d->Kind),
                        d->ContentCod().Text(), d->ContentDes().Text(), d->ContentEvents().Text());
        out += d->IsOpen ? u'o' : u'c';
    }
    return out;
}

const QString& Folder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        qputenv("QUORVEL_DATA_DIR", (dir.path() + QStringLiteral("/data")).toUtf8());
        return dir.path();
    }();
    return path;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(bytes);
}

// Records pair by unit name, so units whose names collide cannot come back apart; a name with a
// line break cannot stand in a directive line.
bool NamesUsable(const TIDEProject& p)
{
    QSet<QString> names;
    for (int i = 0; i < p.Count(); ++i) {
        const QString& name = p.GetDocument(i)->Name;
        if (name.contains(u'\r') || name.contains(u'\n'))
            return false;
        const QString key = AnsiUpperCase(name);
        if (names.contains(key))
            return false;
        names.insert(key);
    }
    return true;
}

void AsProject(const QByteArray& bytes, TIDEProject& p)
{
    try {
        ProjectFromJson(&p, QString::fromUtf8(bytes));
    } catch (const EQuorvelException&) {
        if (p.Count() != 0 || p.ActiveIndex() != -1)
            std::abort();  // a failed load leaves the project cleared
        return;
    }
    const QString once = ProjectToJson(&p);
    if (!NamesUsable(p))
        return;
    TIDEProject q;
    ProjectFromJson(&q, once);
    const QString twice = ProjectToJson(&q);
    if (twice != once)
        std::abort();
    if (!once.contains(QLatin1String("&(&")) && !once.contains(QLatin1String("&)&"))) {
        TIDEProject r;
        ProjectFromJson(&r, twice);
        if (Describe(q) != Describe(r))
            std::abort();
    }
}

void AsDrafts(const QByteArray& bytes, TIDEProject& p)
{
    const QString file = Folder() + QStringLiteral("/drafts.json");
    WriteFile(file, bytes);
    TIDEDraftStore store(file);
    const bool loaded = store.LoadDrafts();
    if (loaded != !store.Drafts().isEmpty())
        std::abort();
    const int pending = store.PendingCount(&p);
    const TIDEDraftRestoreResult r = store.ApplyTo(&p);
    if (r.Restored != pending || r.ServerChanged > r.Restored || store.PendingCount(&p) != 0)
        std::abort();
}

void AsSettings(const QByteArray& bytes)
{
    EnsureDataDir();
    WriteFile(SettingsJsonPath(), bytes);
    ResetSettingsForTesting();
    const int tab = SettingsTabSize(), font = SettingsEditorFontSize(), save = SettingsAutosaveSeconds();
    if (tab < 1 || tab > 8 || font < 9 || font > 24 || save < 0 || save > 3600)
        std::abort();
    const bool dark = SettingsDarkTheme(), debug = SettingsDebugHttp();
    const QString lang = SettingsLanguage();
    SaveSettings();
    ResetSettingsForTesting();
    if (SettingsTabSize() != tab || SettingsEditorFontSize() != font || SettingsAutosaveSeconds() != save ||
        SettingsDarkTheme() != dark || SettingsDebugHttp() != debug || SettingsLanguage() != lang)
        std::abort();
    ResetSettingsForTesting();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Folder();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TIDEProject project;
    AsProject(bytes, project);
    AsDrafts(bytes, project);
    AsSettings(bytes);
    return 0;
}
