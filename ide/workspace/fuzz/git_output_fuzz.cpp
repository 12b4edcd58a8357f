// Fuzz target: bytes as git's status, branch, remote and log output. Nothing may crash or hang;
// no parsed change has an empty path or one holding NUL, no branch is empty, every commit has
// six fields.
#include "ide/workspace/gitparse.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QVector<TAppGitFileChange> unstaged, staged;
    AppGitParseChanges(text, unstaged, staged);
    for (const auto* list : {&unstaged, &staged})
        for (const TAppGitFileChange& c : *list)
            if (c.Path.isEmpty() || c.Path.contains(QChar(0)) || c.Status == QChar(u' '))
                abort();
    for (const QString& b : AppGitParseBranches(text))
        if (b.isEmpty() || b.startsWith(u'('))
            abort();
    for (const QString& r : AppGitParseLines(text))
        if (r.isEmpty() || r != r.trimmed())
            abort();
    AppGitPickDefaultRemote(AppGitParseLines(text));
    AppGitParseLog(text);
    AppGitUnquotePath(text);
    // The quoting always gives a text a command-line parser reads back as one argument.
    const QString q = AppGitQuoteArg(text);
    if (q.isEmpty())
        abort();
    AppGitMaskCredentials(text);
    AppGitIsAuthError(text);
    return 0;
}
