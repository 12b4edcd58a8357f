#pragma once
// The bridge callbacks of the component library's own member groups: the Pro settings' font
// style ("FontStyle"), the font settings' "Style" and the Pro label's "Properties". Added to
// the callback table under their "TQuorvelRttiBridge." names.

class TQvComponentCallbacks;

void QvAddComponentBridgeCallbacks(TQvComponentCallbacks& table);
