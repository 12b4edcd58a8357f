#pragma once
// The folder that holds run snapshots: private to the user, swept of snapshots left behind.

#include <QString>

namespace RunFolder {

// Snapshots older than this are left-overs of a crashed IDE and are removed by a sweep.
inline constexpr int kStaleSnapshotSeconds = 60 * 60;

// Creates the folder (mode 0700) when missing. An existing folder must be a real folder (not a
// link) owned by the current user with no rights for group or others; otherwise raises
// EQuorvelException "The run folder is not private: <path>" (bilingual text, picked by the UI
// language) and changes nothing.
void EnsurePrivate(const QString& dir);

// Removes the "*.json" files of the folder last modified more than maxAgeSeconds ago; returns
// how many went. Other files and sub-folders are left alone.
int SweepStaleSnapshots(const QString& dir, int maxAgeSeconds = kStaleSnapshotSeconds);

} // namespace RunFolder
