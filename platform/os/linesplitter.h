#pragma once
// Cuts a byte stream into text lines: a line ends at LF, one CR before the LF is dropped, and each
// line is decoded from UTF-8 as a whole, so a character whose bytes arrive in two reads stays intact.
// Empty lines are skipped.
//
// With a cap (maxLineBytes > 0) a line longer than the cap is dropped up to and including its LF
// and counted; the lines after it arrive as usual and the pending buffer never grows past the cap.

#include <QByteArray>
#include <QString>

#include <functional>

class TLineSplitter {
public:
    using LineProc = std::function<void(const QString&)>;

    explicit TLineSplitter(qint64 maxLineBytes = 0) : max_(maxLineBytes) {}

    // Appends bytes and calls proc for every complete line that is not empty.
    void Feed(const char* data, qint64 size, const LineProc& proc);
    void Feed(const QByteArray& data, const LineProc& proc) { Feed(data.constData(), data.size(), proc); }
    // At end of data: the rest (a last line without LF), when not empty and not over the cap.
    void Finish(const LineProc& proc);
    // Forgets a partial line (the drop count stays).
    void Reset();
    qint64 PendingBytes() const { return pending_.size(); }
    int DroppedLines() const { return dropped_; }

private:
    qint64 max_;
    QByteArray pending_;
    bool discarding_ = false;  // inside an over-long line: skip to its LF
    int dropped_ = 0;
};
