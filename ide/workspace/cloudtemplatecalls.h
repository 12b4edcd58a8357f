#pragma once
// The cloud client's template operations for the cloud query frame, behind plain callbacks: the
// client's headers and the UI framework's do not mix in one file. Errors come as the message to
// show the user.

#include "ide/cloud/cloudtables.h"

#include <functional>

using TCloudErrorProc = std::function<void(const QString& AUserMessage)>;

void CloudProjectTables(const QString& AFirm, const QString& AProject,
                        std::function<void(const QList<TCloudTableInfo>&)> ASuccess, TCloudErrorProc AError);
void CloudExecuteQuery(const QString& AFirm, const QString& AProject, const QString& AQueryText,
                       std::function<void(const QList<TCloudQueryTable>&)> ASuccess, TCloudErrorProc AError);
void CloudTableSchema(const QString& AFirm, const QString& AProject, const QString& ATableName,
                      std::function<void(const TCloudQueryTable&)> ASuccess, TCloudErrorProc AError);
