#pragma once
// Reads a project for the host: cloud unit records (a JSON array, or an object whose "Data"
// member is one) or an array written by SaveProjectsToFile (the first project is taken).

#include "runtime/core/project_catalog.h"

#include <QString>

// False with `error` set when the text is no project.
bool ReadProjectText(const QByteArray& utf8, TQvProject& project, QString& error);
