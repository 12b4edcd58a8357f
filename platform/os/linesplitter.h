#pragma once
// Cuts a byte stream into text lines: a line ends at LF, one CR before the LF is dropped, and each
// line is decoded from UTF-8 as a whole, so a character whose bytes arrive in two reads stays intact.

#include <QByteArray>
#include <QString>

#include <functional>

class TLineSplitter {
public:
    using LineProc = std::function<void(const QString&)>;

    // Appends bytes and calls proc for every complete line that is not empty.
    void Feed(const char* data, qint64 size, const LineProc& proc);
    void Feed(const QByteArray& data, const LineProc& proc) { Feed(data.constData(), data.size(), proc); }
    // At end of data: the rest (a last line without LF), when not empty.
    void Finish(const LineProc& proc);
    qint64 PendingBytes() const { return pending_.size(); }

private:
    QByteArray pending_;
};
