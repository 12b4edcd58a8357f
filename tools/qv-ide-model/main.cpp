// qv-ide-model: the IDE's project model without the IDE.
//
//   qv-ide-model show|json FILE [STEP]...   load project JSON, run the steps, then print the model
//                                           (show: a readable JSON dump) or the project JSON (json)
//   qv-ide-model events extract FILE        the form text without its event lines, "----", the bindings
//   qv-ide-model events merge DFM BINDINGS  the form text with the bindings written in
//   qv-ide-model settings [set KEY VALUE]...
//   qv-ide-model log INFO|WARN|ERROR TEXT
//   qv-ide-model locate TEXT                unit, line and column a message names
//   qv-ide-model line FILE UNIT to-stored|to-editor N
//
// Steps: new:NAME:KIND (KIND 1/2/3 or code/form/class), rename:OLD:NEW, delete:NAME,
// code:NAME:FILE (editor text, marks dirty), bind:NAME:COMP.EVENT=HANDLER, break:NAME:LINE,
// drafts-write:F, drafts-load:F, drafts-apply:F. New GUIDs are numbered in call order.
// A FILE of "-" is standard input.
//
// Exit codes: 0 done, 1 the model refused (its message alone on stderr), 3 usage.
#include "ide/model/apiconfig.h"
#include "ide/model/applog.h"
#include "ide/model/commands.h"
#include "ide/model/directives.h"
#include "ide/model/draftstore.h"
#include "ide/model/events.h"
#include "ide/model/jsonio.h"
#include "ide/model/sourcelocation.h"
#include "platform/json/json.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// Also what locate returns when the text names no position, although its three lines are printed
// all the same.
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 3;

// Thrown for a command line that can't be carried out as typed. main prints Why together with the
// usage text and exits with 3, whereas errors thrown by the model are printed alone and exit with
// 1.
struct UsageError {
    QString Why;
};

// Writes by byte count, not as a C string, so a NUL character within the text doesn't cut it
// short. The bytes are UTF-8 whatever the locale.
void Write(FILE* f, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
}

void Out(const QString& text) { Write(stdout, text); }

// Standard input is read to its end, so a second "-" in the same run finds nothing left of a piped
// input.
QByteArray ReadInput(const QString& path)
{
    QFile f;
    bool ok;
    if (path == u"-")
        ok = f.open(stdin, QIODevice::ReadOnly);
    else {
        f.setFileName(path);
        ok = f.open(QIODevice::ReadOnly);
    }
    if (!ok)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    return f.readAll();
}

// Takes the byte order mark off before decoding, so project JSON, code, form text and bindings may
// be given with or without one.
QString ReadText(const QString& path)
{
    QByteArray bytes = ReadInput(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// The whole text has to be a decimal int: "12x", an empty text and a value beyond the int range
// are usage errors. Negative numbers pass; any limits are left to the callee. The caller's word
// for the value goes into the message.
int ParseInt(const QString& text, const QString& what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("%1 is not a number: %2").arg(what, text)};
    return v;
}

// Case doesn't matter: "Form", "FORM" and "2" all give ukForm. An unknown kind throws while the
// arguments of NewUnit are still being worked out, so the project is untouched.
TIDEUnitKind ParseKind(const QString& text)
{
    const QString t = text.toLower();
    if (t == u"1" || t == u"code")
        return ukCode;
    if (t == u"2" || t == u"form")
        return ukForm;
    if (t == u"3" || t == u"class")
        return ukClass;
    throw UsageError{QStringLiteral("unknown unit kind: %1").arg(text)};
}

// The default branch takes every mode other than the two design ones, so a mode added to the enum
// shows as "code" until it gets a case here.
QString ModeName(TIDEViewMode m)
{
    switch (m) {
    case vmDesign: return QStringLiteral("design");
    case vmDesignCode: return QStringLiteral("design-code");
    default: return QStringLiteral("code");
    }
}

// A zero time stands for no time at all and prints as a plain 0 instead of a formatted date. In
// the format, nn is the minutes, since mm is the month.
QString TimeText(TDateTime t)
{
    return t == 0 ? QStringLiteral("0") : FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), t);
}

// One project and the command host that edits it, for a single show or json run. The steps change
// the same project in the order given, and Json or Show then prints what they left.
class Session {
public:
    Session() : FCommands(&FProject)
    {
        // The callback captures this and the host holds the project's address, so a Session must
        // stay where it was built and not be copied or moved.
        FCommands.DoGetGuid = [this](const QString&, const QString&) {
            // The counter is padded to twelve decimal digits, so the first GUID ends in
            // 000000000001 and the second in 000000000002. The same steps therefore print the same
            // text on each run, which lets golden files hold it.
            return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(++FGuids, 12, 10, QLatin1Char('0'));
        };
    }

    void Load(const QString& file) { ProjectFromJson(&FProject, ReadText(file)); }

    // The verb is what stands before the first colon, and a step without a colon is a usage error.
    // Steps that take one argument use all of rest, so a path in drafts-write may itself contain
    // colons.
    void Step(const QString& step)
    {
        const qsizetype colon = step.indexOf(u':');
        if (colon < 0)
            throw UsageError{QStringLiteral("bad step: %1").arg(step)};
        const QString verb = step.left(colon);
        const QString rest = step.mid(colon + 1);
        // Cuts at the first colon of rest only: "Form1:C:/a.pas" gives a = "Form1" and b =
        // "C:/a.pas". The second part may hold colons, the unit name may not.
        auto two = [&](QString& a, QString& b) {
            const qsizetype c = rest.indexOf(u':');
            if (c < 0)
                throw UsageError{QStringLiteral("bad step: %1").arg(step)};
            a = rest.left(c);
            b = rest.mid(c + 1);
        };
        QString a, b;
        if (verb == u"new") {
            two(a, b);
            // NewUnit needs somewhere to put an index. It isn't read here, because later steps
            // look units up by name.
            int index = -1;
            if (!FCommands.NewUnit(a, ParseKind(b), index))
                Refuse(step);
        } else if (verb == u"rename") {
            two(a, b);
            if (!FCommands.RenameUnit(Find(a), b))
                Refuse(step);
        } else if (verb == u"delete") {
            // The command deletes whichever unit is active, so the named one is made active first.
            // Find throws on an unknown name before the active index is changed.
            FProject.SetActiveIndex(Find(rest));
            if (!FCommands.DeleteActive())
                Refuse(step);
        } else if (verb == u"code") {
            two(a, b);
            // Find throws for an unknown name, so GetDocument is called only with an index that
            // exists.
            TIDEDocument* doc = FProject.GetDocument(Find(a));
            SetEditorCodeText(doc, ReadText(b));
            // Without the mark, a later drafts-write in the same run would not see the unit as
            // changed, as it writes dirty units only.
            doc->MarkDirty();
        } else if (verb == u"bind") {
            two(a, b);
            Bind(FProject.GetDocument(Find(a)), b, step);
        } else if (verb == u"break") {
            two(a, b);
            // The unit name goes to the breakpoint list as typed, without a lookup in the project.
            // Only the line number is checked here.
            FProject.Breakpoints().Toggle(a, ParseInt(b, QStringLiteral("line")));
        } else if (verb == u"drafts-write") {
            TIDEDraftStore(rest).WriteDirty(&FProject);
        } else if (verb == u"drafts-load") {
            // Only reports what the file holds and leaves the project alone. A file that can't be
            // loaded isn't a refusal: loaded is false, lastError says why, and the run goes on to
            // the next step.
            TIDEDraftStore store(rest);
            const bool loaded = store.LoadDrafts();
            Out(QStringLiteral("drafts: loaded %1, pending %2, server-changed %3, savedAt %4, lastError %5\n")
                    .arg(loaded ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(store.PendingCount(&FProject))
                    .arg(store.ServerChangedCount(&FProject))
                    .arg(TimeText(store.SavedAt()), store.LastError()));
        } else if (verb == u"drafts-apply") {
            // The store of an earlier drafts-load step went away with that step, so the file is
            // loaded again here and drafts-apply works on its own.
            TIDEDraftStore store(rest);
            store.LoadDrafts();
            const TIDEDraftRestoreResult r = store.ApplyTo(&FProject);
            Out(QStringLiteral("drafts: restored %1, server-changed %2\n").arg(r.Restored).arg(r.ServerChanged));
        } else {
            throw UsageError{QStringLiteral("unknown step: %1").arg(verb)};
        }
    }

    QString Json() const { return ProjectToJson(&FProject); }

    // Not a project file: beside the stored fields it gives the state worked out by the model,
    // such as the dirty flag, the fingerprint and the code as the editor shows it. Load isn't
    // meant to read it back.
    QString Show() const
    {
        JsonObject root;
        root.AddInteger(QStringLiteral("activeIndex"), FProject.ActiveIndex());
        JsonArray* docs = root.AddArray(QStringLiteral("documents"));
        for (int i = 0; i < FProject.Count(); ++i) {
            const TIDEDocument* d = FProject.GetDocument(i);
            JsonObject* o = docs->AddObject();
            o->AddString(QStringLiteral("name"), d->Name);
            o->AddInteger(QStringLiteral("kind"), d->Kind);
            o->AddString(QStringLiteral("kindCaption"), UnitKindCaption(d->Kind));
            o->AddString(QStringLiteral("modName"), d->ModName);
            o->AddString(QStringLiteral("valStr"), d->ValStr);
            o->AddString(QStringLiteral("guidCod"), d->GuidCod);
            o->AddString(QStringLiteral("guidDes"), d->GuidDes);
            o->AddBoolean(QStringLiteral("isOpen"), d->IsOpen);
            o->AddBoolean(QStringLiteral("isDirty"), d->IsDirty());
            o->AddString(QStringLiteral("lastMode"), ModeName(d->LastMode));
            o->AddBoolean(QStringLiteral("hasLastSaved"), d->HasLastSaved());
            o->AddString(QStringLiteral("fingerprint"), d->LastSavedFingerprint());
            o->AddString(QStringLiteral("editorText"), EditorCodeText(d));
            o->AddString(QStringLiteral("formText"), d->ContentDes().Text());
            o->AddString(QStringLiteral("events"), d->ContentEvents().Text());
        }
        JsonArray* bps = root.AddArray(QStringLiteral("breakpoints"));
        for (int i = 0; i < FProject.Breakpoints().Count(); ++i) {
            const TIDEBreakpoint bp = FProject.Breakpoints().GetItem(i);
            JsonObject* o = bps->AddObject();
            o->AddString(QStringLiteral("unit"), bp.UnitName);
            o->AddInteger(QStringLiteral("line"), bp.Line);
        }
        return WriteJson(root, JsonStyle::Pretty) + u'\n';
    }

    TIDEProject& Project() { return FProject; }

private:
    // Turns a unit name into its index for the steps. A missing unit ends the run as a model
    // error, not as a usage error.
    int Find(const QString& name) const
    {
        const int i = FProject.IndexOfName(name);
        if (i < 0)
            throw EQuorvelException(QStringLiteral("Unit not found: %1").arg(name));
        return i;
    }

    // Commands report a refusal by returning false. Throwing here stops the remaining steps, so a
    // half-changed project is not printed.
    [[noreturn]] static void Refuse(const QString& step)
    {
        throw EQuorvelException(QStringLiteral("Step not carried out: %1").arg(step));
    }

    // COMP.EVENT=HANDLER into the bindings, and the form text's event lines rebuilt from them,
    // as the designer saves a form.
    static void Bind(TIDEDocument* doc, const QString& spec, const QString& step)
    {
        // "Button1.OnClick=Button1Click" has its dot at 7 and its equals sign at 15, so the event
        // is the 7 characters from position 8. The test eq < dot also covers a missing equals
        // sign, since eq is then -1.
        const qsizetype dot = spec.indexOf(u'.');
        const qsizetype eq = spec.indexOf(u'=');
        if (dot < 0 || eq < dot)
            throw UsageError{QStringLiteral("bad step: %1").arg(step)};
        SetEventBinding(&doc->ContentEvents(), spec.left(dot), spec.mid(dot + 1, eq - dot - 1), spec.mid(eq + 1));
        // ContentEvents is what counts. The event lines still in the form text are taken out and
        // dropped, so the merge starts from a text without any and writes the current bindings.
        TStringList ignored;
        ExtractEventBindings(&doc->ContentDes(), &ignored);
        MergeEventBindings(&doc->ContentDes(), &doc->ContentEvents());
        doc->MarkDirty();
    }

    // Declared ahead of FCommands, which is given its address: the project must be built before
    // the host and outlive it.
    TIDEProject FProject;
    TIDECommandHost FCommands;
    int FGuids = 0;
};

// The model is printed only after the last step, so a failing step leaves no model on the output.
// Lines printed by drafts steps come before it.
int RunProject(const QStringList& args, bool json)
{
    if (args.isEmpty())
        throw UsageError{QStringLiteral("missing project file")};
    Session s;
    s.Load(args[0]);
    for (qsizetype i = 1; i < args.size(); ++i)
        s.Step(args[i]);
    Out(json ? s.Json() : s.Show());
    return 0;
}

int RunEvents(const QStringList& args)
{
    if (args.size() == 2 && args[0] == u"extract") {
        TStringList dfm, events;
        dfm.SetText(ReadText(args[1]));
        ExtractEventBindings(&dfm, &events);
        // CRLF becomes LF in both parts, so the output has one kind of line end, whichever the
        // lists use.
        Out(dfm.Text().replace(QLatin1String("\r\n"), QLatin1String("\n")) + QStringLiteral("----\n") +
            events.Text().replace(QLatin1String("\r\n"), QLatin1String("\n")));
        return 0;
    }
    if (args.size() == 3 && args[0] == u"merge") {
        TStringList dfm, events;
        dfm.SetText(ReadText(args[1]));
        events.SetText(ReadText(args[2]));
        MergeEventBindings(&dfm, &events);
        Out(dfm.Text().replace(QLatin1String("\r\n"), QLatin1String("\n")));
        return 0;
    }
    throw UsageError{QStringLiteral("events extract FILE | events merge DFM BINDINGS")};
}

int RunSettings(const QStringList& args)
{
    // The arguments come in threes. With "set tabSize" alone, i + 2 is 2 and the size is 2, so it
    // is a usage error. Triples ahead of a bad one have already been passed to their setters.
    for (qsizetype i = 0; i < args.size(); i += 3) {
        if (args[i] != u"set" || i + 2 >= args.size())
            throw UsageError{QStringLiteral("settings [set KEY VALUE]...")};
        const QString key = args[i + 1], value = args[i + 2];
        // Shared by debugHttp and theme: true, 1 and dark, in any case, turn the switch on, and
        // every other text turns it off. "light" works by not being one of the three.
        auto flag = [&] { return SameText(value, QStringLiteral("true")) || value == u"1" || SameText(value, QStringLiteral("dark")); };
        if (key == u"debugHttp")
            SetSettingsDebugHttp(flag());
        else if (key == u"language")
            SetSettingsLanguage(value);
        else if (key == u"theme")
            SetSettingsDarkTheme(flag());
        else if (key == u"tabSize")
            SetSettingsTabSize(ParseInt(value, key));
        else if (key == u"editorFontSize")
            SetSettingsEditorFontSize(ParseInt(value, key));
        else if (key == u"autosaveSeconds")
            SetSettingsAutosaveSeconds(ParseInt(value, key));
        else
            throw UsageError{QStringLiteral("unknown setting: %1").arg(key)};
    }
    // Read back through the getters after the changes, so the output shows the values as the model
    // holds them, within its limits, and not as they were typed.
    Out(QStringLiteral("debugHttp=%1\nlanguage=%2\ntheme=%3\ntabSize=%4\neditorFontSize=%5\nautosaveSeconds=%6\n")
            .arg(SettingsDebugHttp() ? QStringLiteral("true") : QStringLiteral("false"), SettingsLanguage(),
                 SettingsDarkTheme() ? QStringLiteral("dark") : QStringLiteral("light"))
            .arg(SettingsTabSize())
            .arg(SettingsEditorFontSize())
            .arg(SettingsAutosaveSeconds()));
    return 0;
}

int RunLog(const QStringList& args)
{
    if (args.size() != 2)
        throw UsageError{QStringLiteral("log INFO|WARN|ERROR TEXT")};
    const QString level = args[0].toUpper();
    if (level != u"INFO" && level != u"WARN" && level != u"ERROR")
        throw UsageError{QStringLiteral("unknown level: %1").arg(args[0])};
    // No result is looked at: a line that can't be written still ends with exit code 0.
    AppendLogLine(level, args[1]);
    return 0;
}

int RunLocate(const QStringList& args)
{
    if (args.size() != 1)
        throw UsageError{QStringLiteral("locate TEXT")};
    TIDESourceLocation loc;
    const bool found = ParseSourceLocation(args[0], loc);
    Out(QStringLiteral("unit=%1\nline=%2\ncolumn=%3\n").arg(loc.UnitName).arg(loc.Line).arg(loc.Column));
    return found ? 0 : kExitRefused;
}

int RunLine(const QStringList& args)
{
    if (args.size() != 4 || (args[2] != u"to-stored" && args[2] != u"to-editor"))
        throw UsageError{QStringLiteral("line FILE UNIT to-stored|to-editor N")};
    // Parsed before the project is read, so a bad number is reported as a usage error even if the
    // file can't be opened.
    const int n = ParseInt(args[3], QStringLiteral("line"));
    TIDEProject project;
    ProjectFromJson(&project, ReadText(args[0]));
    const int i = project.IndexOfName(args[1]);
    if (i < 0)
        throw EQuorvelException(QStringLiteral("Unit not found: %1").arg(args[1]));
    const TIDEDocument* doc = project.GetDocument(i);
    Out(QString::number(args[2] == u"to-stored" ? EditorLineToStoredLine(doc, n) : StoredLineToEditorLine(doc, n)) + u'\n');
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        if (args.isEmpty())
            throw UsageError{QStringLiteral("missing command")};
        // Takes the command off the list, so the Run functions count their own arguments from 0.
        const QString cmd = args.takeFirst();
        if (cmd == u"show" || cmd == u"json")
            return RunProject(args, cmd == u"json");
        if (cmd == u"events")
            return RunEvents(args);
        if (cmd == u"settings")
            return RunSettings(args);
        if (cmd == u"log")
            return RunLog(args);
        if (cmd == u"locate")
            return RunLocate(args);
        if (cmd == u"line")
            return RunLine(args);
        throw UsageError{QStringLiteral("unknown command: %1").arg(cmd)};
    } catch (const UsageError& e) {
        Write(stderr, QStringLiteral("qv-ide-model: %1\n"
                                     "usage: qv-ide-model show|json FILE [STEP]... | events extract|merge ... | "
                                     "settings [set KEY VALUE]... | log LEVEL TEXT | locate TEXT | "
                                     "line FILE UNIT to-stored|to-editor N\n")
                          .arg(e.Why));
        return kExitUsage;
    } catch (const Exception& e) {
        Write(stderr, e.Message() + u'\n');
        return kExitRefused;
    } catch (const std::exception& e) {
        Write(stderr, QString::fromUtf8(e.what()) + u'\n');
        return kExitRefused;
    }
}
