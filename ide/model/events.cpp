/*
 * Keeps a form's event bindings in step across three texts: event lines inside the form text, a
 * flat bindings list, and the handler procedures in the code. ExtractEventBindings moves event
 * lines out of the form text into the list, and MergeEventBindings writes them back under their
 * object lines. In between, the list is edited through SplitBinding and keys of the form
 * "Component.Event". Everything works line by line on string lists without parsing Pascal, and
 * component and handler names compare without case. Nothing is remembered between calls, so
 * results land in the lists the caller passes in.
 */
#include "ide/model/events.h"

#include "platform/rtl/strutils.h"
#include "runtime/core/source_rewrites.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/object.h"

#include <QHash>
#include <QMap>

namespace {

// Letters are Unicode letters, not just ASCII, but only decimal digits count as digits, so a
// superscript two ends a word.
bool IsWordChar(QChar c)
{
    return c == u'_' || c.isLetter() || c.category() == QChar::Number_DecimalDigit;
}

bool IsSpace(QChar c) { return c.isSpace(); }

bool IsBlank(const QString& s) { return Trim(s).isEmpty(); }

// Can leave i equal to s.size(), so callers must check the bound before reading s[i].
void SkipSpaces(const QString& s, qsizetype& i)
{
    while (i < s.size() && IsSpace(s[i]))
        ++i;
}

// Returns i unchanged when no word starts there, which ParseObjectLine takes as a missing name.
qsizetype WordEnd(const QString& s, qsizetype i)
{
    while (i < s.size() && IsWordChar(s[i]))
        ++i;
    return i;
}

bool IsBeginLine(const QString& line) { return SameText(Trim(line), QStringLiteral("begin")); }

bool IsEndLine(const QString& line)
{
    const QString t = Trim(line);
    if (!StartsText(QStringLiteral("end"), t))
        return false;
    // The prefix test guarantees three characters and the size test covers exactly three, so t[3]
    // is in range. "end else" passes, "endpoint" does not.
    return t.size() == 3 || t[3] == u';' || t[3] == u' ';
}

bool KeyHasPrefix(const QString& key, const QString& prefix) { return StartsText(prefix, key); }

void SetLines(TStringList& AList, const QStringList& ALines)
{
    AList.BeginUpdate();
    AList.Clear();
    AList.AddStrings(ALines);
    AList.EndUpdate();
}

// A null type gives an empty name, which is unsupported as an event type and gets the plain Sender
// parameter list.
QString TypeNameOf(const TTypeInfo* AType) { return AType ? AType->Name() : QString(); }

// Matches by name up the parent chain, so a descendant of a listed class counts too; a null class
// gives false.
bool ClassChainHas(const TClassInfo* cls, std::initializer_list<const char*> names)
{
    for (; cls; cls = cls->ClassParent())
        for (const char* n : names)
            if (SameText(cls->ClassName(), QLatin1String(n)))
                return true;
    return false;
}

} // namespace

QString EventBindingKey(const QString& AComponent, const QString& AEvent)
{
    return AComponent + u'.' + AEvent;
}

QString DefaultHandlerName(const QString& AComponent, const QString& AEvent) { return AComponent + AEvent; }

// Type names must match exactly, including case, unlike component and event names elsewhere here.
bool IsSupportedEventType(const QString& AEventTypeName)
{
    return AEventTypeName == QLatin1String("TNotifyEvent") || AEventTypeName == QLatin1String("TMouseEvent") ||
           AEventTypeName == QLatin1String("TMouseMoveEvent");
}

bool IsSupportedEventType(const TTypeInfo* AEventType)
{
    return AEventType && IsSupportedEventType(AEventType->Name());
}

QString EventParamsText(const QString& AEventTypeName)
{
    if (AEventTypeName == QLatin1String("TMouseEvent"))
        return QStringLiteral("Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Single");
    if (AEventTypeName == QLatin1String("TMouseMoveEvent"))
        return QStringLiteral("Sender: TObject; Shift: TShiftState; X, Y: Single");
    return QStringLiteral("Sender: TObject");
}

QString EventParamsText(const TTypeInfo* AEventType) { return EventParamsText(TypeNameOf(AEventType)); }

// AName is cleared first and filled only on success. In "  object Button1: TButton" the keyword
// spans 2 to 8, the name 9 to 16, and the colon at 16 completes the match; a line without a name
// and colon is refused.
bool ParseObjectLine(const QString& ALine, QString& AName)
{
    AName.clear();
    qsizetype i = 0;
    SkipSpaces(ALine, i);
    const qsizetype kwEnd = WordEnd(ALine, i);
    const QString kw = ALine.mid(i, kwEnd - i);
    if (!SameText(kw, QStringLiteral("object")) && !SameText(kw, QStringLiteral("inherited")) &&
        !SameText(kw, QStringLiteral("inline")))
        return false;
    i = kwEnd;
    if (i >= ALine.size() || !IsSpace(ALine[i]))
        return false;
    SkipSpaces(ALine, i);
    const qsizetype nameEnd = WordEnd(ALine, i);
    if (nameEnd == i)
        return false;
    const QString name = ALine.mid(i, nameEnd - i);
    i = nameEnd;
    SkipSpaces(ALine, i);
    if (i >= ALine.size() || ALine[i] != u':')
        return false;
    AName = name;
    return true;
}

bool ParseEventLine(const QString& ALine, QString& AEvent, QString& AHandler)
{
    // The runtime's own rule, so the IDE and the runtime agree on every form text.
    AEvent.clear();
    AHandler.clear();
    return Qv::ParseDfmEventLine(ALine, &AEvent, &AHandler);
}

// Cuts at the first "=", so a later one stays in the handler. Either part may come out empty while
// the result is still true, which is why callers test the handler or key themselves. On failure
// both outputs are cleared, so loops that reuse them never see the previous line's values.
bool SplitBinding(const QString& ALine, QString& AKey, QString& AHandler)
{
    const qsizetype eq = ALine.indexOf(u'=');
    if (eq < 0) {
        AKey.clear();
        AHandler.clear();
        return false;
    }
    AKey = Trim(ALine.left(eq));
    AHandler = Trim(ALine.mid(eq + 1));
    return true;
}

// The first matching line wins. An empty result means either no binding or a binding with no
// handler.
QString GetEventBinding(const TStringList* AEvents, const QString& AComponent, const QString& AEvent)
{
    if (!AEvents)
        return QString();
    const QString want = EventBindingKey(AComponent, AEvent);
    QString key, handler;
    for (int i = 0; i < AEvents->Count(); ++i)
        if (SplitBinding(AEvents->Strings(i), key, handler) && SameText(key, want))
            return handler;
    return QString();
}

// A blank handler means unbind: the matching line is deleted, or nothing happens when there is
// none. Otherwise the match is rewritten in place, keeping its position in the list, and a missing
// binding is appended.
void SetEventBinding(TStringList* AEvents, const QString& AComponent, const QString& AEvent, const QString& AHandler)
{
    if (!AEvents)
        return;
    const QString want = EventBindingKey(AComponent, AEvent);
    const QString handler = Trim(AHandler);
    QString key, old;
    for (int i = AEvents->Count() - 1; i >= 0; --i) {
        if (SplitBinding(AEvents->Strings(i), key, old) && SameText(key, want)) {
            if (handler.isEmpty())
                AEvents->Delete(i);
            else
                AEvents->SetStrings(i, want + QStringLiteral(" = ") + handler);
            return;
        }
    }
    if (!handler.isEmpty())
        AEvents->Add(want + QStringLiteral(" = ") + handler);
}

void RemoveComponentBindings(TStringList* AEvents, const QString& AComponent)
{
    const QString name = Trim(AComponent);
    if (!AEvents || name.isEmpty())
        return;
    // The dot belongs to the prefix so that removing Button1 leaves "Button10.OnClick" alone.
    const QString prefix = name + u'.';
    QStringList lines = AEvents->ToStringList();
    QStringList kept;
    QString key, handler;
    for (const QString& line : lines)
        if (!(SplitBinding(line, key, handler) && KeyHasPrefix(key, prefix)))
            kept.append(line);
    // An equal size means nothing matched, and the list is then left untouched rather than
    // refilled.
    if (kept.size() != lines.size())
        SetLines(*AEvents, kept);
}

void RemoveComponentsBindings(TStringList* AEvents, const TStringList* ANames)
{
    if (!AEvents || !ANames)
        return;
    for (int i = 0; i < ANames->Count(); ++i)
        RemoveComponentBindings(AEvents, ANames->Strings(i));
}

void RenameComponentBindings(TStringList* AEvents, TStringList* ACode, const QString& AOldName, const QString& ANewName)
{
    const QString oldName = Trim(AOldName);
    const QString newName = Trim(ANewName);
    if (oldName.isEmpty() || newName.isEmpty() || SameText(oldName, newName) || !AEvents)
        return;
    const QString prefix = oldName + u'.';
    QString key, handler;
    for (int i = 0; i < AEvents->Count(); ++i) {
        if (!SplitBinding(AEvents->Strings(i), key, handler) || !KeyHasPrefix(key, prefix))
            continue;
        const QString event = key.mid(prefix.size());
        // Only a handler that still has its default name follows the component. Renaming Button1
        // to OkButton turns "Button1.OnClick = Button1OnClick" into "OkButton.OnClick =
        // OkButtonOnClick" and renames the procedure, while a handler called SaveAll keeps its
        // name and only the key changes.
        if (SameText(handler, AOldName + event)) {
            RenameHandlerInCode(ACode, AOldName + event, ANewName + event);
            handler = ANewName + event;
        }
        AEvents->SetStrings(i, ANewName + u'.' + event + QStringLiteral(" = ") + handler);
    }
}

void RenameHandlerInCode(TStringList* ACode, const QString& AOldHandler, const QString& ANewHandler)
{
    if (!ACode || AOldHandler.isEmpty() || SameText(AOldHandler, ANewHandler))
        return;
    const int line = FindHandlerLine(ACode, AOldHandler);
    if (line < 0)
        return;
    const QString oldHead = QStringLiteral("procedure ") + Trim(AOldHandler);
    QString text = ACode->Strings(line);
    // FindHandlerLine matched the trimmed line, so the header may be indented; searching for its
    // offset keeps the indentation and the parameter list as they were.
    const qsizetype at = text.indexOf(oldHead, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    text.replace(at, oldHead.size(), QStringLiteral("procedure ") + Trim(ANewHandler));
    ACode->SetStrings(line, text);
}

// AEvents is cleared even when there is no form text, so the caller never keeps stale bindings.
void ExtractEventBindings(TStringList* ADfm, TStringList* AEvents)
{
    if (AEvents)
        AEvents->Clear();
    if (!ADfm || !AEvents)
        return;
    // The nearest object line above each event line owns it; walking down and remembering the
    // last object line gives the same owners and the top-down order.
    const QStringList lines = ADfm->ToStringList();
    QStringList kept, bindings;
    kept.reserve(lines.size());
    QString owner, name, event, handler;
    bool removed = false;
    for (const QString& line : lines) {
        if (ParseObjectLine(line, name)) {
            owner = name;
            kept.append(line);
        } else if (ParseEventLine(line, event, handler)) {
            removed = true;
            if (!owner.isEmpty())
                bindings.append(owner + u'.' + event + QStringLiteral(" = ") + handler);
        } else {
            kept.append(line);
        }
    }
    // Form text without event lines is not rewritten, whereas the bindings list is always
    // replaced.
    if (removed)
        SetLines(*ADfm, kept);
    SetLines(*AEvents, bindings);
}

// Fills the list only while it is empty, so bindings already edited are not overwritten.
// Extraction strips event lines from its input, hence the copy that keeps the design whole.
void LoadEventsFromDesign(const TStringList* ADesign, TStringList* AEvents)
{
    if (!ADesign || !AEvents || AEvents->Count() > 0 || IsBlank(ADesign->Text()))
        return;
    TStringList copy(*ADesign);
    ExtractEventBindings(&copy, AEvents);
}

void EffectiveEventBindings(const TStringList* ADesign, const TStringList* AEvents, TStringList* AOut)
{
    if (!AOut)
        return;
    // A non-empty list replaces the design's bindings entirely; the two are never combined.
    if (AEvents && AEvents->Count() > 0) {
        AOut->Assign(*AEvents);
        return;
    }
    AOut->Clear();
    if (ADesign && !IsBlank(ADesign->Text())) {
        TStringList copy(*ADesign);
        ExtractEventBindings(&copy, AOut);
    }
}

// The reverse of ExtractEventBindings. It expects form text whose event lines were already taken
// out, since existing ones are kept and would then appear twice. Bindings whose component has no
// object line are not written.
void MergeEventBindings(TStringList* ADfm, const TStringList* AEvents)
{
    if (!ADfm || !AEvents || AEvents->Count() == 0)
        return;
    // An object line takes, in list order, every binding whose key starts with its name and a
    // dot, letters compared without case. A name is identifier characters, so only a key's first
    // dot can end it: the bindings are indexed by the case-folded text before that dot, and each
    // candidate is still tested with the rule itself.
    struct Binding {
        QString Key, Handler;
    };
    QList<Binding> bindings;
    QHash<QString, QList<qsizetype>> byComponent;
    QString key, handler;
    for (int i = 0; i < AEvents->Count(); ++i) {
        if (!SplitBinding(AEvents->Strings(i), key, handler))
            continue;
        const qsizetype dot = key.indexOf(u'.');
        if (dot <= 0)
            continue;  // no object line's name and dot can start it
        // The size before the append is the index the new binding is about to get, so each
        // component's indexes stay in list order.
        byComponent[AnsiUpperCase(key.left(dot))].append(bindings.size());
        bindings.append(Binding{key, handler});
    }
    if (bindings.isEmpty())
        return;
    const QStringList lines = ADfm->ToStringList();
    QStringList out;
    out.reserve(lines.size() + bindings.size());
    QString name;
    bool added = false;
    for (const QString& line : lines) {
        out.append(line);
        if (!ParseObjectLine(line, name))
            continue;
        const auto found = byComponent.constFind(AnsiUpperCase(name));
        if (found == byComponent.constEnd())
            continue;
        qsizetype spaces = 0;
        while (spaces < line.size() && line[spaces] == u' ')
            ++spaces;
        // Event lines sit two spaces deeper than their object line: an object indented by 2 gets
        // "OnClick = Button1Click" at column 4. Tabs are not counted.
        const QString indent(spaces + 2, u' ');
        const QString prefix = name + u'.';
        for (const qsizetype at : *found) {
            const Binding& b = bindings[at];
            if (KeyHasPrefix(b.Key, prefix)) {
                out.append(indent + b.Key.mid(prefix.size()) + QStringLiteral(" = ") + b.Handler);
                added = true;
            }
        }
    }
    if (added)
        SetLines(*ADfm, out);
}

// Exactly one space must separate "procedure" and the name, and a class-qualified header does not
// match. A blank name gives -1.
int FindHandlerLine(const TStringList* ACode, const QString& AHandler)
{
    const QString name = Trim(AHandler);
    if (!ACode || name.isEmpty())
        return -1;
    const QString head = QStringLiteral("procedure ") + name;
    for (int i = 0; i < ACode->Count(); ++i) {
        const QString t = Trim(ACode->Strings(i));
        // The size comparison comes first so that a header ending right after the name does not
        // read past the text.
        if (t.startsWith(head, Qt::CaseInsensitive) && (t.size() == head.size() || !IsWordChar(t[head.size()])))
            return i;
    }
    return -1;
}

// Puts an empty procedure after the first form or class directive, or at the top when there is
// none. Returns false without changes when the name is blank or the handler already exists, so
// repeated calls add nothing.
bool InsertHandlerStub(TStringList* ACode, const QString& AHandler, const QString& AEventTypeName)
{
    const QString name = Trim(AHandler);
    if (!ACode || name.isEmpty() || FindHandlerLine(ACode, name) >= 0)
        return false;
    int at = 0;
    for (int i = 0; i < ACode->Count(); ++i) {
        const QString t = Trim(ACode->Strings(i));
        if (StartsText(QStringLiteral("{$FORM"), t) || StartsText(QStringLiteral("//{$FORM"), t) ||
            StartsText(QStringLiteral("{$CLASS"), t) || StartsText(QStringLiteral("//{$CLASS"), t)) {
            at = i + 1;
            if (at < ACode->Count() && IsBlank(ACode->Strings(at)))
                ++at;
            break;
        }
    }
    ACode->BeginUpdate();
    ACode->Insert(at, QStringLiteral("procedure ") + name + u'(' + EventParamsText(AEventTypeName) + QStringLiteral(");"));
    ACode->Insert(at + 1, QStringLiteral("begin"));
    ACode->Insert(at + 2, QStringLiteral("end;"));
    ACode->Insert(at + 3, QString());
    // The separating blank goes in last because the inserts above count from at; placed earlier,
    // it would shift their positions.
    if (at == 0 || !IsBlank(ACode->Strings(at - 1)))
        ACode->Insert(at, QString());
    ACode->EndUpdate();
    return true;
}

bool InsertHandlerStub(TStringList* ACode, const QString& AHandler, const TTypeInfo* AEventType)
{
    return InsertHandlerStub(ACode, AHandler, TypeNameOf(AEventType));
}

QString DefaultEventName(const TObject* AControl)
{
    if (!AControl)
        return QString();
    const TClassInfo* cls = AControl->ClassType();
    QStringList candidates;
    if (ClassChainHas(cls, {"TForm", "TCustomForm"}))
        candidates = {QStringLiteral("OnCreate"), QStringLiteral("OnShow"), QStringLiteral("OnClick")};
    else if (ClassChainHas(cls, {"TEdit", "TCustomEdit", "TMemo", "TCustomMemo"}))
        candidates = {QStringLiteral("OnChange"), QStringLiteral("OnTyping"), QStringLiteral("OnClick")};
    else
        candidates = {QStringLiteral("OnClick"), QStringLiteral("OnChange"), QStringLiteral("OnTimer"),
                      QStringLiteral("OnTap")};
    const QList<const TPropertyInfo*> published = cls->PropertiesWith(TMemberVisibility::mvPublished);
    auto supported = [](const TPropertyInfo* p) { return IsSupportedEventType(p->Type); };
    // Candidates form the outer loop, so their order decides, not the order in which the class
    // publishes its properties. The declared spelling is returned.
    for (const QString& c : candidates)
        for (const TPropertyInfo* p : published)
            if (SameText(p->Name, c) && supported(p))
                return p->Name;
    // With no preferred event available, the first published one of a supported type is taken.
    for (const TPropertyInfo* p : published)
        if (supported(p) && StartsText(QStringLiteral("On"), p->Name))
            return p->Name;
    return QString();
}

// A missing handler, or one whose closing end is not found, reports false, so it is never taken
// for removable. Blank lines and nested begin and end pairs still count as empty, but a comment
// counts as content.
bool IsHandlerEmpty(const TStringList* ACode, const QString& AHandler)
{
    const int head = FindHandlerLine(ACode, AHandler);
    if (head < 0)
        return false;
    int i = head + 1;
    while (i < ACode->Count() && !IsBeginLine(ACode->Strings(i)))
        ++i;
    if (i >= ACode->Count())
        return false;
    // The begin just found is already open, so "begin" followed by "end;" closes at depth 1 and
    // returns true at once.
    int depth = 1;
    for (++i; i < ACode->Count(); ++i) {
        const QString line = ACode->Strings(i);
        if (IsBeginLine(line)) {
            ++depth;
        } else if (IsEndLine(line)) {
            if (depth == 1)
                return true;
            --depth;
        } else if (!IsBlank(line)) {
            return false;
        }
    }
    return false;
}

bool DeleteHandler(TStringList* ACode, const QString& AHandler)
{
    int head = FindHandlerLine(ACode, AHandler);
    if (head < 0)
        return false;
    int depth = 0, end = -1;
    for (int i = head + 1; i < ACode->Count() && end < 0; ++i) {
        const QString line = ACode->Strings(i);
        // The order of tests matters: depth drops only on an end line, and an end before the first
        // begin, such as that of a local record, is ignored.
        if (IsBeginLine(line))
            ++depth;
        else if (depth > 0 && IsEndLine(line) && --depth == 0)
            end = i;
    }
    // Nothing has been changed yet, so an unclosed body leaves the code as it was.
    if (end < 0)
        return false;
    // Takes all blank lines above but only one below. With the header at 4, end at 6 and blanks at
    // 3 and 7, head becomes 3, end becomes 7 and five lines go.
    while (head > 0 && IsBlank(ACode->Strings(head - 1)))
        --head;
    if (end + 1 < ACode->Count() && IsBlank(ACode->Strings(end + 1)))
        ++end;
    QStringList lines = ACode->ToStringList();
    lines.remove(head, end - head + 1);
    SetLines(*ACode, lines);
    return true;
}

void RemoveHandlerBindings(TStringList* AEvents, const QString& AHandler)
{
    const QString name = Trim(AHandler);
    if (!AEvents || name.isEmpty())
        return;
    QString key, handler;
    // Runs backwards so that a deletion does not shift lines still to be checked. One handler may
    // serve several components, so every match goes.
    for (int i = AEvents->Count() - 1; i >= 0; --i)
        if (SplitBinding(AEvents->Strings(i), key, handler) && SameText(handler, name))
            AEvents->Delete(i);
}

// Considers only handlers that some binding names; an unbound empty procedure stays in the code.
bool RemoveEmptyHandlers(TStringList* ACode, TStringList* AEvents)
{
    if (!ACode || !AEvents)
        return false;
    // Distinct names, sorted ignoring case.
    QMap<QString, QString> names;
    QString key, handler;
    // Names are collected before anything is removed, because the loop below deletes from AEvents.
    // The upper-case key makes spellings differing only in case one entry.
    for (int i = 0; i < AEvents->Count(); ++i)
        if (SplitBinding(AEvents->Strings(i), key, handler) && !handler.isEmpty() && !names.contains(UpperCase(handler)))
            names.insert(UpperCase(handler), handler);
    bool any = false;
    // Bindings go only after the procedure was really deleted, so a failed deletion never unbinds
    // an existing handler.
    for (const QString& name : std::as_const(names))
        if (IsHandlerEmpty(ACode, name) && DeleteHandler(ACode, name)) {
            RemoveHandlerBindings(AEvents, name);
            any = true;
        }
    return any;
}
