#pragma once
// The shell window's bounds in "window.json" of the data folder: {"left","top","width","height"}
// as integers, compact UTF-8 JSON with a byte-order mark, written atomically. Reading accepts the
// text with or without the mark; a missing key or a value that is not a number keeps the default.
#include <QRect>
#include <QString>

struct TWindowBounds {
  int Left = 0, Top = 0, Width = 1100, Height = 720;
  bool operator==(const TWindowBounds&) const = default;
};

inline constexpr int kMinWindowWidth = 800, kMinWindowHeight = 500;

// False (bounds at their defaults) when the file is missing, unreadable or not a JSON object.
bool LoadWindowBounds(const QString& APath, TWindowBounds& ABounds);
// The parse of a file's bytes (what LoadWindowBounds reads).
bool ParseWindowBounds(const QByteArray& AText, TWindowBounds& ABounds);
// At least 800 x 500, at most the work area, moved back inside its edges.
TWindowBounds ClampWindowBounds(TWindowBounds ABounds, const QRect& AWorkArea);
QByteArray WindowBoundsJson(const TWindowBounds& ABounds);
// Makes the folder; a failure is ignored (false).
bool SaveWindowBounds(const QString& APath, const TWindowBounds& ABounds);
