#pragma once
// The global script object's registration and its native interface: the running project's
// and user's identity, the project files folder, the per-project reset and the bitmap copy.
// Registration step 17 (RegisterTo): colour constants, the "Quorvel…"/"qv…" routines, the
// service objects, the global object under "Quorvel", "QuoApp" and "console", the
// "TQuoApp" class and "qvProLVObjects".

#include <QString>
#include <QStringList>

class TBitmap;
class TwsCustomScripter;
class TQvMemberCatalog;

class TQvSystemGlobals {
public:
  static void RegisterTo(TwsCustomScripter& scripter);
  static void SetProjectIdentity(const QString& firmGuid, const QString& projectGuid, const QString& projectName);
  static void SetUserIdentity(const QString& userGuid, const QString& displayName, int profile);
  static QString CurrentAppFilesPath();
  static QString CurrentProjectGuid();
  static QString CurrentUserGuid();
  static void AssignGlobalBitmap(const TBitmap* bitmap);
  static void ResetProjectState();

  // Unit start and end: format settings, the ten service objects; end frees them and the
  // global object and releases this unit's nine hooks.
  static void Initialize();
  static void Finalize();

  // The member directory, in registration order.
  static QStringList GlobalRoutineNames();      // the 21 of step 3, then "qvDoClick", "qvPathCombine"
  static QStringList GlobalObjectMethodNames(); // the 82
  static QStringList GlobalObjectPropertyNames(); // the 29
  // Directory names that no family defines in this build (registered as stand-ins).
  static QStringList StandInMembers();
  // The catalogue the registration reads (the families' definitions).
  static const TQvMemberCatalog& Catalog();
  // Members of the global object that libraries above this one define (the local
  // databases, ...): the provider adds its definitions to the catalogue, replacing the
  // stand-ins; one added after the catalogue was filled adds them at once, so scripters
  // registered from then on see them.
  static void AddMemberProvider(void (*provider)(TQvMemberCatalog& catalog));
  // Runs first in every ResetProjectState (such a library frees what it keeps per project).
  static void AddResetHandler(void (*handler)());

  // Old names kept for callers of the identity store.
  static QString FirmGuid();
  static QString ProjectGuid();
  static QString ProjectName();
  static QString UserGuid();
  static QString UserDisplayName();
  static int UserProfile();
};
