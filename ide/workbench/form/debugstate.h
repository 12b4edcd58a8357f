#pragma once
// The project's debug state file "debug.json" in its workspace folder: the breakpoints and the
// watch expressions, kept between sessions. One compact JSON object, pure ASCII (every character
// below U+0020 or above U+007F as \uXXXX), UTF-8 with a byte-order mark:
//   {"Breakpoints":[{"UnitName":"MAIN","Line":4}],"Watches":["s"]}
// The workspace folder can arrive by "git pull", so a file is read as untrusted input: an
// oversized file is ignored and entries beyond the limits below are dropped.

#include "ide/editor/editorservices.h"
#include "ide/model/breakpoints.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr char kDebugStateFileName[] = "debug.json";
// A larger file is not read at all.
inline constexpr qint64 kDebugStateMaxFileBytes = 1024 * 1024;
// Entries kept from a file; later ones are dropped.
inline constexpr int kDebugStateMaxBreakpoints = 10000;
inline constexpr int kDebugStateMaxWatches = 64;
// Longer unit names and watch expressions are dropped.
inline constexpr int kDebugStateMaxUnitNameLength = 256;
inline constexpr int kDebugStateMaxWatchLength = 4096;
// Breakpoint lines outside 1..kDebugStateMaxLine are dropped.
inline constexpr int kDebugStateMaxLine = 1000000;

struct TIDEDebugStateData {
  QList<TIDEBreakpoint> Breakpoints;
  QStringList Watches;
};

// The file of a project: its workspace folder (GUIDs cleaned there) joined with "debug.json";
// empty when either trimmed GUID is blank.
QString DebugStateFilePath(const QString& AFirmGuid, const QString& AProjectGuid);

// The bytes of the file: byte-order mark, then the object; both arrays always present.
QByteArray DebugStateToBytes(const QList<TIDEBreakpoint>& ABreakpoints, const QStringList& AWatches);

// Reads file bytes (UTF-8, or UTF-16 when a byte-order mark says so). False, and AData untouched,
// for bytes over the size limit, that do not parse or are not a JSON object. A missing or
// non-array member gives an empty list. Breakpoints keep only a non-blank unit name within the
// length limit and an integer line within the range; watch expressions are trimmed, blank and
// repeated ones dropped, and the limits applied.
bool DebugStateFromBytes(const QByteArray& ABytes, TIDEDebugStateData& AData);

// Reads the file; false when it is missing, unreadable, too large or not usable (see above).
bool ReadDebugStateFile(const QString& AFileName, TIDEDebugStateData& AData);
// Writes the file beside its target and moves it over it, creating the folder when missing.
// Raises EInOutError (or the platform's file errors) when it cannot.
void WriteDebugStateFile(const QString& AFileName, const QList<TIDEBreakpoint>& ABreakpoints,
                         const QStringList& AWatches);

