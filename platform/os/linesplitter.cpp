#include "platform/os/linesplitter.h"

namespace {
void Emit(QByteArray line, const TLineSplitter::LineProc& proc)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (!line.isEmpty() && proc)
        proc(QString::fromUtf8(line));
}
} // namespace

void TLineSplitter::Feed(const char* data, qint64 size, const LineProc& proc)
{
    if (size <= 0)
        return;
    pending_.append(data, size);
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = pending_.indexOf('\n', start);
        if (lf < 0)
            break;
        Emit(pending_.mid(start, lf - start), proc);
        start = lf + 1;
    }
    if (start > 0)
        pending_.remove(0, start);
}

void TLineSplitter::Finish(const LineProc& proc)
{
    QByteArray rest;
    rest.swap(pending_);
    if (!rest.isEmpty())
        Emit(rest, proc);
}
