/*
 * Answers location permission requests with a replaceable test answer, or Granted when none is
 * set. The answer is read when the request is made, not when the callback runs.
 */
#include "services/device/location/permissions.h"

#include "platform/os/mainqueue.h"

namespace {

std::optional<TQvPermissionStatus>& TestAnswer() {
  static std::optional<TQvPermissionStatus> answer;
  return answer;
}

} // namespace

void QvDeliverPermissionResult(const TQvPermissionResultProc& onResult, TQvPermissionStatus status) {
  if (!onResult) return;
  // The callback is captured by value, so it may outlive the caller's own object.
  MainQueue::Queue([onResult, status] { onResult(status); });
}

void QvRequestLocationPermission(const TQvPermissionResultProc& onResult) {
  QvDeliverPermissionResult(onResult, TestAnswer().value_or(TQvPermissionStatus::Granted));
}

void QvSetLocationPermissionAnswerForTesting(std::optional<TQvPermissionStatus> answer) { TestAnswer() = answer; }
