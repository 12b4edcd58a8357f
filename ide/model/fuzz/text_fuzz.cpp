// Fuzz target: bytes as a message (source location), as form text with event bindings and as
// unit code for the handler and directive routines. Nothing may crash, leak or hang; bindings
// survive extract, merge, extract when the object names differ; stripped code holds no
// directive line; commented directives stay directives.
#include "ide/model/directives.h"
#include "ide/model/events.h"
#include "ide/model/sourcelocation.h"
#include "platform/rtl/strutils.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

// The return value and the parsed line must agree: success goes with a line of 1 or more, and a
// failed parse leaves it at 0 or below. A negative column aborts in both cases.
void AsMessage(const QString& text)
{
    TIDESourceLocation loc;
    const bool found = ParseSourceLocation(text, loc);
    if (found != (loc.Line > 0) || loc.Column < 0)
        std::abort();
}

// Names are compared upper-cased, so Button1 and BUTTON1 count as the same name. Lines that
// ParseObjectLine rejects are skipped, and text without objects passes.
bool ObjectNamesDiffer(const TStringList& dfm)
{
    QSet<QString> names;
    QString name;
    for (int i = 0; i < dfm.Count(); ++i)
        if (ParseObjectLine(dfm[i], name)) {
            const QString key = AnsiUpperCase(name);
            if (names.contains(key))
                return false;
            names.insert(key);
        }
    return true;
}

void AsFormText(const QString& text)
{
    TStringList dfm, events;
    dfm.SetText(text);
    ExtractEventBindings(&dfm, &events);
    // A binding is tied to its object by name, as in Button1.OnClick, so with two objects of one
    // name the merge has no unique target. The extraction above still runs on such text.
    if (!ObjectNamesDiffer(dfm))
        return;
    // Snapshots are needed because the merge and the second extraction both change dfm in place.
    const TStringList extracted(dfm), first(events);
    MergeEventBindings(&dfm, &events);
    TStringList again;
    ExtractEventBindings(&dfm, &again);
    if (!again.Equals(first) || !dfm.Equals(extracted))
        std::abort();
    // Every extracted binding names its handler.
    QString ev, handler;
    for (int i = 0; i < first.Count(); ++i)
        if (SplitBinding(first[i], ev, handler) && handler.isEmpty())
            std::abort();
}

void AsCode(const QString& text)
{
    TStringList code;
    code.SetText(text);
    TStringList stripped(code);
    StripDirectives(stripped);
    for (int i = 0; i < stripped.Count(); ++i)
        if (IsDirectiveLine(stripped[i]))
            std::abort();
    TStringList commented(code);
    CommentOutDirectives(commented);
    // Lines are paired by index, so this relies on commenting out keeping the line count.
    // IsDirectiveLine also accepts a commented directive, hence the second test for the commented
    // form.
    for (int i = 0; i < commented.Count(); ++i)
        if (IsDirectiveLine(code[i]) != IsDirectiveLine(commented[i]) ||
            (IsDirectiveLine(commented[i]) && !IsCommentedDirective(commented[i])))
            std::abort();

    TIDEDocument doc;
    doc.Kind = ukForm;
    doc.Name = QStringLiteral("Form1");
    SetEditorCodeText(&doc, text);
    const QString upload = CodeForUpload(&doc);
    // Repeats what loading a project does with unit code: set the text, then strip the stored
    // directives.
    TIDEDocument reread;
    reread.Kind = ukForm;
    reread.ContentCod().SetText(upload);
    StripStoredDirectives(&reread, reread.ContentCod());
    if (!reread.ContentCod().Equals(doc.ContentCod()))
        std::abort();  // open-then-save keeps the stored text

    TStringList events;
    events.SetText(QStringLiteral("Button1.OnClick = Button1Click\r\nForm1.OnShow = FormShow"));
    TStringList work(code);
    // The answer for arbitrary code is not known in advance, so only the return matters here.
    // After a successful insert the handler must be both findable and empty.
    IsHandlerEmpty(&work, QStringLiteral("Button1Click"));
    if (InsertHandlerStub(&work, QStringLiteral("Button1Click"), QStringLiteral("TMouseEvent"))) {
        if (FindHandlerLine(&work, QStringLiteral("Button1Click")) < 0 || !IsHandlerEmpty(&work, QStringLiteral("Button1Click")))
            std::abort();
    }
    // These calls share work and events, so each one sees what the earlier ones left.
    RemoveEmptyHandlers(&work, &events);
    DeleteHandler(&work, QStringLiteral("FormShow"));
    RenameHandlerInCode(&work, QStringLiteral("FormShow"), QStringLiteral("FormShown"));
    RenameComponentBindings(&events, &work, QStringLiteral("Button1"), QStringLiteral("Ok"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The explicit size lets zero bytes through and needs no terminator. Invalid UTF-8 becomes
    // replacement characters, so malformed input is still exercised.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    AsMessage(text);
    AsFormText(text);
    AsCode(text);
    return 0;
}
