#include "scriptapi/system_globals.h"

namespace {

struct Identity {
  QString FirmGuid, ProjectGuid, ProjectName, UserGuid, UserDisplayName;
  int UserProfile = 0;
};

Identity& State() {
  static Identity identity;
  return identity;
}

} // namespace

void TQvSystemGlobals::SetProjectIdentity(const QString& firmGuid, const QString& projectGuid,
                                          const QString& projectName) {
  State().FirmGuid = firmGuid;
  State().ProjectGuid = projectGuid;
  State().ProjectName = projectName;
}

void TQvSystemGlobals::SetUserIdentity(const QString& userGuid, const QString& displayName, int profile) {
  State().UserGuid = userGuid;
  State().UserDisplayName = displayName;
  State().UserProfile = profile;
}

void TQvSystemGlobals::ResetProjectState() { State() = Identity(); }

QString TQvSystemGlobals::FirmGuid() { return State().FirmGuid; }
QString TQvSystemGlobals::ProjectGuid() { return State().ProjectGuid; }
QString TQvSystemGlobals::ProjectName() { return State().ProjectName; }
QString TQvSystemGlobals::UserGuid() { return State().UserGuid; }
QString TQvSystemGlobals::UserDisplayName() { return State().UserDisplayName; }
int TQvSystemGlobals::UserProfile() { return State().UserProfile; }
