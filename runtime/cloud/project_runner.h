// TProjectRunner: the process-wide object that runs one cloud project and holds the identity of
// the current firm and project, which the notification service, the crash reporter and the asset
// manager read through ProjectRunner().
//
// Built so far: the identity. Opening, running and closing a project come next.
#pragma once

#include <QString>

#include <mutex>

class TProjectRunner {
public:
  QString CurrentFirmGuid() const;
  QString CurrentProjectGuid() const;
  QString CurrentProjectName() const;
  // Sets the identity of the project being opened (the runner does this when it opens one).
  void SetIdentity(const QString& firmGuid, const QString& projectGuid, const QString& projectName = QString());
  void ClearIdentity() { SetIdentity(QString(), QString()); }

private:
  mutable std::mutex FLock;
  QString FFirmGuid;
  QString FProjectGuid;
  QString FProjectName;
};

// The one runner of the process.
TProjectRunner& ProjectRunner();
