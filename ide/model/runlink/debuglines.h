#pragma once
// The debug channel's line cap: both ends cut the byte stream with a TLineSplitter of this cap.

#include "platform/os/linesplitter.h"

inline constexpr qint64 kDebugMaxLineBytes = 4 * 1024 * 1024;
