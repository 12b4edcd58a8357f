/*
 * Turns the text git prints into lists and records, and prepares single strings for a command line
 * or for display. Status text goes through the line splitter and then the one-line parser, which
 * drops the old name of a rename and undoes quoting, into the staged and unstaged lists. Branch,
 * remote and log output is cut at line feeds, with each line trimmed and judged on its own. The
 * functions share no changing state and answer unusable input by skipping it or returning false.
 */
#include "ide/workspace/gitparse.h"

#include <QRegularExpression>

namespace {

// Only the right end is cut, because a blank at the start of a status line is its index letter: "
// M a.txt" must not become "M a.txt".
QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= 0x20)
        --n;
    return s.left(n);
}

// The index of the first " -> " that stands outside double quotes, or -1.
qsizetype RenameArrow(const QString& APath)
{
    bool quoted = false;
    for (qsizetype i = 0; i < APath.size(); ++i) {
        const QChar c = APath[i];
        // Inside quotes a backslash and the character after it are passed over together, so an
        // escaped quote does not end the quoted part.
        if (quoted && c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && APath.mid(i, 4) == QLatin1String(" -> "))
            return i;
    }
    return -1;
}

bool IsRenameOrCopy(QChar x, QChar y)
{
    return x == u'R' || x == u'C' || y == u'R' || y == u'C';
}

} // namespace

QString AppGitUnquotePath(const QString& AQuoted)
{
    if (AQuoted.size() < 2 || !AQuoted.startsWith(u'"'))
        return AQuoted;
    // Decoded up to the closing quote (an unescaped one); a missing one ends at the text's end.
    const QString body = AQuoted.mid(1);
    // Escapes are gathered as bytes and decoded once at the end, since one character may be spread
    // over several of them: "\303\251" gives the bytes C3 A9, which together are one letter.
    QByteArray bytes;
    QString plain; // characters taken as they are, converted in runs so pairs stay whole
    const qsizetype n = body.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = body[i];
        if (c == u'"')
            break;
        if (c != u'\\' || i + 1 >= n) {
            plain += c;
            continue;
        }
        // The pending plain run goes out before the escape's byte, or the order of the text would
        // change.
        bytes += plain.toUtf8();
        plain.clear();
        const QChar e = body[++i];
        switch (e.unicode()) {
        case 'a': bytes += '\a'; break;
        case 'b': bytes += '\b'; break;
        case 't': bytes += '\t'; break;
        case 'n': bytes += '\n'; break;
        case 'v': bytes += '\v'; break;
        case 'f': bytes += '\f'; break;
        case 'r': bytes += '\r'; break;
        case '"': bytes += '"'; break;
        case '\\': bytes += '\\'; break;
        default:
            // The first digit stops at 3 so that the value fits one byte: \377 is 255.
            if (e >= u'0' && e <= u'3' && i + 2 < n && body[i + 1] >= u'0' && body[i + 1] <= u'7' && body[i + 2] >= u'0' &&
                body[i + 2] <= u'7') {
                // For \303 this is 3 * 64 + 0 * 8 + 3 = 195, or C3.
                bytes += char(((e.unicode() - '0') << 6) | ((body[i + 1].unicode() - '0') << 3) | (body[i + 2].unicode() - '0'));
                i += 2;
            } else {
                // An unknown escape keeps its backslash, and its character starts the next plain
                // run.
                bytes += '\\';
                plain += e;
            }
        }
    }
    bytes += plain.toUtf8();
    return QString::fromUtf8(bytes);
}

bool AppGitParseStatusLine(const QString& ALine, QChar& AX, QChar& AY, QString& APath)
{
    AX = AY = u' ';
    APath.clear();
    const QString line = TrimRight(ALine);
    if (line.size() <= 2)
        return false;
    QString path;
    if (line.size() > 3 && line[2] == u' ') {
        AX = line[0];
        AY = line[1];
        path = line.mid(3);
    } else if (line[1] == u' ') {
        // One letter and one blank, as in "M a.txt", is read as a line without its leading blank,
        // so the letter belongs to the work tree and AX stays blank.
        AY = line[0];
        path = line.mid(2);
    } else {
        return false;
    }
    // This comes before the unquoting: the arrow must be sought while the quotes still show which
    // " -> " is part of a name. "R  old.txt -> new.txt" leaves "new.txt".
    if (IsRenameOrCopy(AX, AY)) {
        const qsizetype arrow = RenameArrow(path);
        if (arrow >= 0)
            path = path.mid(arrow + 4);
    }
    if (path.size() > 1 && path.startsWith(u'"'))
        path = AppGitUnquotePath(path);
    path = path.trimmed();
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    // The path is set only on success. After a false return it is empty, but AX and AY may already
    // hold letters.
    APath = path;
    return true;
}

QStringList AppGitSplitStatusLines(const QString& AOutput)
{
    QStringList out;
    for (const QString& raw : AOutput.split(u'\n')) {
        const QString line = TrimRight(raw);
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

void AppGitParseChanges(const QString& AOutput, QVector<TAppGitFileChange>& AUnstaged, QVector<TAppGitFileChange>& AStaged)
{
    AUnstaged.clear();
    AStaged.clear();
    for (const QString& line : AppGitSplitStatusLines(AOutput)) {
        QChar x, y;
        QString path;
        if (!AppGitParseStatusLine(line, x, y, path))
            continue;
        if (x != u' ' && x != u'?')
            AStaged.push_back({path, x});
        if (!(y == u' ' && x != u'?'))
            AUnstaged.push_back({path, x == u'?' ? QChar(u'?') : y});
    }
}

QStringList AppGitParseBranches(const QString& AOutput)
{
    QStringList out;
    for (const QString& raw : AOutput.split(u'\n')) {
        QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.size() > 2 && line.startsWith(u'*'))
            line = line.mid(1).trimmed();
        // "(HEAD detached at 1a2b3c4)", "(no branch, rebasing x)": not a branch one can check out.
        if (line.startsWith(u'('))
            continue;
        out << line;
    }
    return out;
}

QStringList AppGitParseLines(const QString& AOutput)
{
    QStringList out;
    for (const QString& raw : AOutput.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

QVector<TAppGitCommit> AppGitParseLog(const QString& AOutput)
{
    QVector<TAppGitCommit> out;
    QString text = AOutput;
    // Git's own line ends and CR LF text give the same lines after this.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& raw : text.split(u'\n')) {
        // Trim characters up to U+0020 (git's own trimming would also take other blanks).
        qsizetype b = 0, e = raw.size();
        while (b < e && raw[b].unicode() <= 0x20)
            ++b;
        while (e > b && raw[e - 1].unicode() <= 0x20)
            --e;
        if (b == e)
            continue;
        const QStringList f = raw.mid(b, e - b).split(QChar(0x1F));
        if (f.size() < 6)
            continue;
        // The order is that of the members of TAppGitCommit and of the format string in AppGitLog;
        // the three must change together. Fields after the sixth are ignored.
        out.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return out;
}

QString AppGitPickDefaultRemote(const QStringList& ARemotes)
{
    for (const QString& r : ARemotes)
        if (r.compare(QLatin1String("origin"), Qt::CaseInsensitive) == 0)
            return r;
    return ARemotes.isEmpty() ? QString() : ARemotes.first();
}

QString AppGitQuoteArg(const QString& AArg)
{
    if (!AArg.isEmpty() && !AArg.contains(u' ') && !AArg.contains(u'\t') && !AArg.contains(u'"'))
        return AArg;
    QString out = QStringLiteral("\"");
    // Counts the backslashes met but not yet written, because how they are written depends on the
    // character that follows.
    qsizetype slashes = 0;
    for (const QChar c : AArg) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        if (c == u'"') {
            // Two backslashes for each pending one, and one more for the quote itself: one
            // backslash before a quote becomes three.
            out += QString(slashes * 2 + 1, u'\\');
            out += u'"';
        } else {
            out += QString(slashes, u'\\');
            out += c;
        }
        slashes = 0;
    }
    // Trailing backslashes are doubled, or the last one would escape the closing quote.
    out += QString(slashes * 2, u'\\');
    out += u'"';
    return out;
}

QString AppGitMaskCredentials(const QString& AText)
{
    static const QRegularExpression re(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s:]*:[^/@\\s]*@"));
    QString out = AText;
    out.replace(re, QStringLiteral("\\1***@"));
    return out;
}

bool AppGitIsAuthError(const QString& AText)
{
    // The search is for plain substrings in lower-cased text, so new entries in the list must be
    // lower case too.
    const QString t = AText.toLower();
    for (const char* k : {"authentication", "could not read username", "could not read password", "permission denied",
                          "access denied", "403", "401", "fatal: could not read", "invalid credentials",
                          "repository not found"})
        if (t.contains(QLatin1String(k)))
            return true;
    return false;
}
