#pragma once
// Showing files in the desktop's file manager: the freedesktop call
// org.freedesktop.FileManager1.ShowItems on the user's session bus (a local bus: nothing
// leaves the machine). False with a reason when there is no session bus, no file manager
// answers on it, or it answers with an error; callers then open the folder instead.

#include <QString>
#include <QStringList>

// Waits at most `timeoutMs` for the file manager's answer.
bool QvShowItemsInFileManager(const QStringList& paths, int timeoutMs = 3000, QString* error = nullptr);
