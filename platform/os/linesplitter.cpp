/*
 * Collects bytes in pending_ until an LF arrives, then passes the line on as text. Feed takes
 * pieces of any size; Finish has to follow the last one, or an unterminated last line is lost.
 */
#include "platform/os/linesplitter.h"

#include <cstring>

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
    qint64 pos = 0;
    while (pos < size) {
        const char* lf = static_cast<const char*>(memchr(data + pos, '\n', size_t(size - pos)));
        const qint64 end = lf ? lf - data : size;
        const qint64 chunk = end - pos;
        if (discarding_) {
            if (lf)
                discarding_ = false;
        } else if (max_ > 0 && pending_.size() + chunk > max_) {
            // With a cap of 10, 8 pending bytes and a chunk of 3 make 11, so the line is dropped.
            // If its LF was already found, the next line starts normally and nothing is left to
            // skip.
            pending_.clear();
            pending_.squeeze();
            ++dropped_;
            discarding_ = !lf;
        } else {
            pending_.append(data + pos, chunk);
            if (lf) {
                QByteArray line;
                // The swap empties pending_ before proc runs, so the callback sees no pending
                // bytes.
                line.swap(pending_);
                Emit(std::move(line), proc);
            }
        }
        pos = lf ? end + 1 : size;
    }
}

void TLineSplitter::Finish(const LineProc& proc)
{
    QByteArray rest;
    rest.swap(pending_);
    const bool dropped = discarding_;
    discarding_ = false;
    if (!rest.isEmpty() && !dropped)
        Emit(std::move(rest), proc);
}

void TLineSplitter::Reset()
{
    pending_.clear();
    discarding_ = false;
}
