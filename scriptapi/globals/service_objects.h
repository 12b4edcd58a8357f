#pragma once
// The service objects the global registration adds as script objects ("qvAlphaColor",
// "qvUtils", "qvMath", "QuorvelOS", "Platform", "InAppBrowser", "Toast", "Notification",
// "qvComponent") and the location manager. The colour, utility, maths and platform objects
// are the data services' own; the others have no members yet, and the bound methods of the
// browser object raise "<name> is not available yet".

#include "platform/component/component.h"
#include "services/legacy/core/legacy_colors.h"  // TqvAlphaColor, the "qvAlphaColor" object
#include "services/legacy/core/legacy_core.h"    // TQvUtils, TQvMath, TQvPlatformInfo
#include "services/device/location/location_manager.h"  // TQvLocationManager
#include "components/forms/toasts.h"                // TQvToast, the "Toast" object
#include "runtime/cloud/notification_service.h"  // TQvScriptNotification, the "Notification" object

class TQuorvelOS : public TPersistent {
  QV_OBJECT(TQuorvelOS)
};
class TQvInAppBrowser : public TPersistent {
  QV_OBJECT(TQvInAppBrowser)
};
class TqvComponentSetup : public TPersistent {
  QV_OBJECT(TqvComponentSetup)
};


// The item field numbers of the Pro list view, read-only: qvCaption 0 ... qvRecord_GUID 10.
class TQvProLVPanelObject : public TPersistent {
  QV_OBJECT(TQvProLVPanelObject)
};
