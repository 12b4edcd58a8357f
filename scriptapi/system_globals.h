#pragma once
// The identity part of the global script object: which project runs for which user. This
// build only stores it; the global object's script members are not registered yet.

#include <QString>

class TQvSystemGlobals {
public:
  static void SetProjectIdentity(const QString& firmGuid, const QString& projectGuid, const QString& projectName);
  static void SetUserIdentity(const QString& userGuid, const QString& displayName, int profile);
  static void ResetProjectState();

  static QString FirmGuid();
  static QString ProjectGuid();
  static QString ProjectName();
  static QString UserGuid();
  static QString UserDisplayName();
  static int UserProfile();
};
