#include "runtime/cloud/project_runner.h"

QString TProjectRunner::CurrentFirmGuid() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFirmGuid;
}

QString TProjectRunner::CurrentProjectGuid() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FProjectGuid;
}

QString TProjectRunner::CurrentProjectName() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FProjectName;
}

void TProjectRunner::SetIdentity(const QString& firmGuid, const QString& projectGuid, const QString& projectName) {
  std::lock_guard<std::mutex> guard(FLock);
  FFirmGuid = firmGuid;
  FProjectGuid = projectGuid;
  FProjectName = projectName;
}

TProjectRunner& ProjectRunner() {
  static TProjectRunner runner;
  return runner;
}
