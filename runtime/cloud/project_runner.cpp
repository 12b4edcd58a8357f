#include "runtime/cloud/project_runner.h"

QString TProjectRunner::CurrentFirmGuid() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFirmGuid;
}

QString TProjectRunner::CurrentProjectGuid() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FProjectGuid;
}

void TProjectRunner::SetIdentity(const QString& firmGuid, const QString& projectGuid) {
  std::lock_guard<std::mutex> guard(FLock);
  FFirmGuid = firmGuid;
  FProjectGuid = projectGuid;
}

TProjectRunner& ProjectRunner() {
  static TProjectRunner runner;
  return runner;
}
