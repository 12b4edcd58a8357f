// Placeholders for the product's control classes whose real versions are not in the tree yet.
// Each carries its final class name and sits on the base chain its real version will have, so
// form texts naming it read, place and write back like any other control; none adds anything of
// its own. A class moves out of this file when its real version lands.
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

#define QV_CATALOG_STANDIN(Name, Base)                          \
  class Name : public Base {                                    \
    QV_OBJECT(Name)                                             \
    explicit Name(TComponent* AOwner = nullptr) : Base(AOwner) {} \
  };

// Wrappers of platform controls.
// Controls of the UI pack and the media controls (their platform versions are not in the tree:
// a styled control stands for them).
QV_CATALOG_STANDIN(TQvWebBrowser, TStyledControl)

#undef QV_CATALOG_STANDIN
