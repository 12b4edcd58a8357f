#pragma once
// The permission layer: requests answered through a callback on the UI thread. The desktop
// grants every request (there is no permission system to ask); tests set another answer.

#include <functional>
#include <optional>

enum class TQvPermissionStatus { Unknown, Granted, Limited, Denied, PermanentlyDenied, Restricted };

// Granted and Limited allow use.
inline bool QvPermissionAllows(TQvPermissionStatus s) {
  return s == TQvPermissionStatus::Granted || s == TQvPermissionStatus::Limited;
}

using TQvPermissionResultProc = std::function<void(TQvPermissionStatus)>;

// Calls `onResult` with `status` on the UI thread: at once there, else queued. Nothing for an
// empty callback.
void QvDeliverPermissionResult(const TQvPermissionResultProc& onResult, TQvPermissionStatus status);
// Asks for the location permission; the desktop answers Granted.
void QvRequestLocationPermission(const TQvPermissionResultProc& onResult);
// Tests: the answer of later requests (empty: the desktop's own).
void QvSetLocationPermissionAnswerForTesting(std::optional<TQvPermissionStatus> answer);
