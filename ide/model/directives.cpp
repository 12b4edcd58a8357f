/*
 * Recognises, builds and removes the directive line of form and class units, and maps line numbers
 * across it. The model holds the code without that line: SetEditorCodeText strips it on the way
 * in, and CodeForUpload puts a fresh one, made from the unit's name, on top. That single extra
 * line is the reason for the offset of one in the line conversions. Code units keep their text and
 * numbering, but their directives are commented out for upload.
 */
#include "ide/model/directives.h"

#include "platform/rtl/strutils.h"

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The text after the directive keyword, trimmed and without one trailing "}"; false when the
// line does not start with the keyword.
bool DirectiveBody(const QString& ALine, QLatin1String AKeyword, QString& ABody)
{
    QString s = Trim(ALine);
    if (s.startsWith(QLatin1String("//")))
        s = Trim(s.mid(2));
    if (!s.startsWith(AKeyword, Qt::CaseInsensitive))
        return false;
    // For "//{$FORM TForm1, Form1.dfm}" the body is "TForm1, Form1.dfm". ABody is left untouched
    // when the keyword does not match.
    ABody = Trim(s.mid(AKeyword.size()));
    if (ABody.endsWith(u'}'))
        ABody.chop(1);
    return true;
}

bool IsBlank(const QString& s) { return Trim(s).isEmpty(); }

// A null document gives false, so callers that test only this treat null like a code unit.
bool IsFormOrClass(const TIDEDocument* ADocument)
{
    return ADocument && (ADocument->Kind == ukForm || ADocument->Kind == ukClass);
}

void SetLines(TStringList& AList, const QStringList& ALines)
{
    AList.BeginUpdate();
    AList.Clear();
    AList.AddStrings(ALines);
    AList.EndUpdate();
}

// StripDirectives on a plain list; true when anything was removed.
bool StripList(QStringList& lines)
{
    bool any = false;
    QStringList out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsDirectiveLine(lines[i])) {
            any = true;
            // The line now standing at the same place is tested again after a blank one goes.
            if (i + 1 < lines.size() && IsBlank(lines[i + 1]))
                ++i;
            continue;
        }
        out.append(lines[i]);
    }
    if (any)
        lines = std::move(out);
    return any;
}

} // namespace

QString FormClassName(const QString& AUnitName)
{
    const QString name = Trim(AUnitName);
    // Form1 becomes TForm1 and Tool stays Tool, but T1 becomes TT1 because a digit follows the T.
    if (name.size() >= 2 && (name[0] == u'T' || name[0] == u't') && IsAsciiLetter(name[1]))
        return name;
    return QStringLiteral("T") + name;
}

bool ParseFormDirective(const QString& ALine, QString& AClassName, QString& ADfmName)
{
    // Cleared first so that a false result always leaves both outputs empty.
    AClassName.clear();
    ADfmName.clear();
    QString body;
    if (!DirectiveBody(ALine, QLatin1String("{$FORM"), body))
        return false;
    const qsizetype comma = body.indexOf(u',');
    if (comma < 0)
        return false;
    const QString cls = Trim(body.left(comma));
    QString dfm = Trim(body.mid(comma + 1));
    if (dfm.endsWith(u'}'))
        dfm.chop(1);
    dfm = Trim(dfm);
    if (cls.isEmpty() || dfm.isEmpty())
        return false;
    AClassName = cls;
    ADfmName = dfm;
    return true;
}

bool ParseClassDirective(const QString& ALine, QString& AClassName)
{
    AClassName.clear();
    QString body;
    if (!DirectiveBody(ALine, QLatin1String("{$CLASS"), body) || body.isEmpty())
        return false;
    AClassName = body;
    return true;
}

bool IsDirectiveLine(const QString& ALine)
{
    // Cheap refusal first: every directive holds "{$".
    qsizetype brace = ALine.indexOf(u'{');
    // Passes over braces of ordinary comments until one is followed by "$". This is only a filter:
    // a line such as "{$R *.dfm}" gets through and is then refused by both parsers.
    while (brace >= 0 && (brace + 1 >= ALine.size() || ALine[brace + 1] != u'$'))
        brace = ALine.indexOf(u'{', brace + 1);
    if (brace < 0)
        return false;
    QString a, b;
    return ParseFormDirective(ALine, a, b) || ParseClassDirective(ALine, a);
}

bool IsCommentedDirective(const QString& ALine)
{
    return Trim(ALine).startsWith(QLatin1String("//")) && IsDirectiveLine(ALine);
}

QString FormDirectiveLine(const QString& AUnitName)
{
    return QStringLiteral("//{$FORM ") + FormClassName(AUnitName) + QStringLiteral(", ") + Trim(AUnitName) +
           QStringLiteral(".dfm}");
}

QString ClassDirectiveLine(const QString& AUnitName)
{
    return QStringLiteral("//{$CLASS ") + FormClassName(AUnitName) + QStringLiteral("}");
}

void StripDirectives(TStringList& ALines)
{
    QStringList lines = ALines.ToStringList();
    if (StripList(lines))
        SetLines(ALines, lines);
}

void StripUnitDirectives(const TIDEDocument* ADocument, TStringList& ALines)
{
    if (IsFormOrClass(ADocument))
        StripDirectives(ALines);
}

void StripStoredDirectives(const TIDEDocument* ADocument, TStringList& ALines)
{
    if (!IsFormOrClass(ADocument))
        return;
    QStringList lines = ALines.ToStringList();
    bool any = false;
    if (!lines.isEmpty() && IsDirectiveLine(lines.first())) {
        lines.removeFirst();
        any = true;
    }
    // StripList has to stand on the left: with any first, the short circuit would skip it whenever
    // the first line was removed.
    if (StripList(lines) || any)
        SetLines(ALines, lines);
}

void CommentOutDirectives(TStringList& ALines)
{
    for (int i = 0; i < ALines.Count(); ++i) {
        const QString line = ALines[i];
        // The second test keeps repeated calls from piling up "//" on the same line.
        if (IsDirectiveLine(line) && !IsCommentedDirective(line))
            ALines.SetStrings(i, QStringLiteral("//") + Trim(line));
    }
}

QString EditorCodeText(const TIDEDocument* ADocument)
{
    if (!ADocument)
        return QString();
    const TStringList& code = ADocument->ContentCod();
    if (!IsFormOrClass(ADocument))
        return code.Text();
    // StripDirectives on the fly, without a copy of the list.
    qsizetype size = 0;
    // Counts the directive lines as well, so this is an upper bound used only to reserve memory;
    // the 2 is for CR LF.
    for (int i = 0; i < code.Count(); ++i)
        size += code[i].size() + 2;
    QString text;
    text.reserve(size);
    for (int i = 0; i < code.Count(); ++i) {
        const QString line = code[i];
        // Must skip exactly the lines StripList drops, or the text shown would differ from the
        // text SetEditorCodeText stores.
        if (IsDirectiveLine(line)) {
            if (i + 1 < code.Count() && IsBlank(code[i + 1]))
                ++i;
            continue;
        }
        text.append(line);
        text.append(QLatin1String("\r\n"));
    }
    return text;
}

// Leaves the dirty flag alone; marking the document is up to the caller.
void SetEditorCodeText(TIDEDocument* ADocument, const QString& AText)
{
    if (!ADocument)
        return;
    TStringList lines;
    lines.SetText(AText);
    StripUnitDirectives(ADocument, lines);
    ADocument->ContentCod().Assign(lines);
}

QString CodeForUpload(const TIDEDocument* ADocument)
{
    if (!ADocument)
        return QString();
    if (IsFormOrClass(ADocument)) {
        const QString head = ADocument->Kind == ukForm ? FormDirectiveLine(ADocument->Name)
                                                       : ClassDirectiveLine(ADocument->Name);
        const QString text = EditorCodeText(ADocument);
        // An empty unit uploads as the directive alone, without a line break after it.
        return text.isEmpty() ? head : head + QStringLiteral("\r\n") + text;
    }
    // Works on a copy so that the editor's code does not gain the comment marks.
    TStringList lines(ADocument->ContentCod());
    CommentOutDirectives(lines);
    return lines.Text();
}

int EditorLineToStoredLine(const TIDEDocument* ADocument, int ALine)
{
    if (IsFormOrClass(ADocument) && ALine >= 1)
        return ALine + 1;
    return ALine;
}

int StoredLineToEditorLine(const TIDEDocument* ADocument, int ALine)
{
    if (IsFormOrClass(ADocument) && ALine >= 2)
        return ALine - 1;
    return ALine;
}
