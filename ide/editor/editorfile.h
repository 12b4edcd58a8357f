// Reading and writing a unit's text file for the stand-alone editor: UTF-8 (a BOM is accepted and
// kept), written beside the target and moved over it, so a failed save leaves the old file whole.
#pragma once

#include <QString>

struct TEditorFile {
  QString Text;
  bool HadBom = false;
};

// False with a message when the file cannot be read or is not UTF-8 text (nothing is guessed, so
// saving can never garble it).
bool LoadEditorFile(const QString& APath, TEditorFile& AFile, QString& AError);
bool SaveEditorFile(const QString& APath, const TEditorFile& AFile, QString& AError);
