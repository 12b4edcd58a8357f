// The headers of the catalogue's control classes, for code that names several of them. No
// placeholder is left: every class of the table has its real version (the last one, the web
// browser, lives in services/network/browser). A class that is registered before its real
// version lands gets a placeholder line here again: final name, final base chain, nothing of
// its own.
#pragma once

#include "components/native/native_chart.h"
#include "components/native/native_controls.h"
#include "components/native/native_edits.h"
#include "components/native/native_kit.h"
#include "components/native/native_layouts.h"
#include "components/native/native_listview.h"
#include "components/pro/pro_control.h"
#include "platform/ui/containers.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/edits.h"
#include "platform/ui/grid.h"
#include "platform/ui/lists.h"
#include "platform/ui/numberbox.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "services/network/browser/qvwebbrowser.h"
