/*
 * Cuts a byte stream into lines across calls: Feed keeps an unfinished tail in pending_ until its
 * line feed arrives, and Reset forgets that tail before a new stream.
 */
#include "ide/model/runlink/debuglines.h"

#include <cstring>

void TDebugLineCutter::Feed(const char* data, qsizetype size, const LineProc& proc)
{
  qsizetype pos = 0;
  while (pos < size) {
    const char* lf = static_cast<const char*>(memchr(data + pos, '\n', size_t(size - pos)));
    const qsizetype end = lf ? lf - data : size;
    const qsizetype chunk = end - pos;
    if (discarding_) {
      if (lf)
        discarding_ = false;
    } else if (pending_.size() + chunk > max_) {
      pending_.clear();
      pending_.squeeze();
      ++dropped_;
      // A line feed in this chunk already ends the over-long line, so only without one must the
      // bytes of later chunks be skipped.
      discarding_ = !lf;
    } else {
      pending_.append(data + pos, chunk);
      if (lf) {
        QByteArray line;
        line.swap(pending_);
        if (line.endsWith('\r'))
          line.chop(1);
        if (!line.isEmpty() && proc)
          proc(QString::fromUtf8(line));
      }
    }
    pos = lf ? end + 1 : size;
  }
}

void TDebugLineCutter::Reset()
{
  pending_.clear();
  discarding_ = false;
}
