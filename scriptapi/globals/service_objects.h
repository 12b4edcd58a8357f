#pragma once
// The service objects the global registration adds as script objects ("qvAlphaColor",
// "qvUtils", "qvMath", "QuorvelOS", "Platform", "InAppBrowser", "Toast", "Notification",
// "qvComponent") and the location manager. Their members belong to the script service
// objects; this build has the classes without members, and the bound methods of the
// browser object raise "<name> is not available yet".

#include "platform/component/component.h"
#include "components/forms/toasts.h"                // TQvToast, the "Toast" object
#include "runtime/cloud/notification_service.h"  // TQvScriptNotification, the "Notification" object

class TqvAlphaColor : public TPersistent {
  QV_OBJECT(TqvAlphaColor)
};
class TQvUtils : public TPersistent {
  QV_OBJECT(TQvUtils)
};
class TQvMath : public TPersistent {
  QV_OBJECT(TQvMath)
};
class TQuorvelOS : public TPersistent {
  QV_OBJECT(TQuorvelOS)
};
class TQvPlatformInfo : public TPersistent {
  QV_OBJECT(TQvPlatformInfo)
};
class TQvInAppBrowser : public TPersistent {
  QV_OBJECT(TQvInAppBrowser)
};
class TqvComponentSetup : public TPersistent {
  QV_OBJECT(TqvComponentSetup)
};

// The device's location: this build has no location source, so it never has a fix.
class TQvLocationManager : public TPersistent {
  QV_OBJECT(TQvLocationManager)
  bool Active() const { return FActive; }
  void StartLocationProcess() { FActive = true; }
  void StopLocationProcess() { FActive = false; }
  // "latitude|longitude": "0|0" without a fix.
  QString GetLocationInfo() const { return QStringLiteral("0|0"); }

private:
  bool FActive = false;
};

// The item field numbers of the Pro list view, read-only: qvCaption 0 ... qvRecord_GUID 10.
class TQvProLVPanelObject : public TPersistent {
  QV_OBJECT(TQvProLVPanelObject)
};
