#pragma once
// Version texts of the About card and the start log. A program's file version is the ELF note
// that qv_version_note (cmake/QvVersionNote.cmake) puts into it: owner "Quorvel", type 1, two
// little-endian 32-bit words, the most significant half (major << 16 | minor) and the least
// significant half (release << 16 | build).

#include <QString>

inline constexpr quint32 kVersionNoteType = 1;
inline const char kVersionNoteOwner[] = "Quorvel";

// "major.minor.release.build", or without ".build" when build is 0; empty when the file is
// missing, is no ELF file, has no version note or is cut short.
QString FileVersionText(const QString& APath);
// The version of "QuorvelIDE" beside the running program; "0.0.0" when it has none.
QString IdeVersionText();
QString KernelVersionText();
// Bilingual texts, resolved in the interface language.
QString ProductTagline();
QString CopyrightText();
