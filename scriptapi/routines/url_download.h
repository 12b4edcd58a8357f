#pragma once
// Downloads a URL into a file: the answer is written beside the target and moved over it
// only when the server answers 200, so a failed download leaves the old file as it was.

#include <QString>

// True for status 200 with the file in place; false for any other status or failure.
bool QvUrlDownload(const QString& url, const QString& localPath);
