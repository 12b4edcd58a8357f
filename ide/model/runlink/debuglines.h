#pragma once
// Cuts the debug channel's byte stream into lines with a cap on their length.
//
// A line ends at LF; one CR before it is dropped, the line is decoded from UTF-8 as a whole (a
// character split across reads stays intact) and empty lines are skipped. A line longer than
// kDebugMaxLineBytes is dropped up to and including its LF and counted; the lines after it
// arrive as usual, and the pending buffer never grows past the cap.

#include <QByteArray>
#include <QString>

#include <functional>

inline constexpr qsizetype kDebugMaxLineBytes = 4 * 1024 * 1024;

class TDebugLineCutter {
public:
  using LineProc = std::function<void(const QString&)>;

  explicit TDebugLineCutter(qsizetype maxLineBytes = kDebugMaxLineBytes) : max_(maxLineBytes) {}

  void Feed(const char* data, qsizetype size, const LineProc& proc);
  void Feed(const QByteArray& data, const LineProc& proc) { Feed(data.constData(), data.size(), proc); }
  void Reset();

  qsizetype PendingBytes() const { return pending_.size(); }
  int DroppedLines() const { return dropped_; }

private:
  qsizetype max_;
  QByteArray pending_;
  bool discarding_ = false;  // inside an over-long line: skip to its LF
  int dropped_ = 0;
};
