// Placeholders for the product's control classes whose real versions are not in the tree yet.
// Each carries its final class name and sits on the base chain its real version will have, so
// form texts naming it read, place and write back like any other control; none adds anything of
// its own. A class moves out of this file when its real version lands.
#pragma once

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
QV_CATALOG_STANDIN(TqvButton, TButton)
QV_CATALOG_STANDIN(TqvLabel, TLabel)
QV_CATALOG_STANDIN(TqvEdit, TEdit)
QV_CATALOG_STANDIN(TQvPanel, TPanel)
QV_CATALOG_STANDIN(TqvRectangle, TRectangle)
QV_CATALOG_STANDIN(TQvCircle, TCircle)
QV_CATALOG_STANDIN(TQvImage, TImage)
QV_CATALOG_STANDIN(TQvMemo, TMemo)
QV_CATALOG_STANDIN(TQvDateEdit, TDateEdit)
QV_CATALOG_STANDIN(TqvComboBox, TComboBox)
QV_CATALOG_STANDIN(TQvCheckBox, TCheckBox)
QV_CATALOG_STANDIN(TQvRadioButton, TRadioButton)
QV_CATALOG_STANDIN(TqvSwitch, TSwitch)
QV_CATALOG_STANDIN(TQvNumberBox, TNumberBox)
QV_CATALOG_STANDIN(TQvExpander, TExpander)
QV_CATALOG_STANDIN(TQvLayout, TLayout)
QV_CATALOG_STANDIN(TQvScaledLayout, TScaledLayout)
QV_CATALOG_STANDIN(TQvMenuFrame, TQvLayout)
QV_CATALOG_STANDIN(TQVGridLayout, TGridLayout)
QV_CATALOG_STANDIN(TQvFlowLayout, TFlowLayout)
QV_CATALOG_STANDIN(TQvVertScrollBox, TVertScrollBox)
QV_CATALOG_STANDIN(TQvHorzScrollBox, THorzScrollBox)
QV_CATALOG_STANDIN(TQvFramedScrollBox, TFramedScrollBox)
QV_CATALOG_STANDIN(TqvListView, TListView)
QV_CATALOG_STANDIN(TqvStringGrid, TStringGrid)
// Controls of the UI pack and the media controls (their platform versions are not in the tree:
// a styled control stands for them).
QV_CATALOG_STANDIN(TQvPageControl, TStyledControl)
QV_CATALOG_STANDIN(TQvPageControlContainer, TStyledControl)
QV_CATALOG_STANDIN(TQvRadioGroup, TStyledControl)
QV_CATALOG_STANDIN(TQvHTMLText, TStyledControl)
QV_CATALOG_STANDIN(TQvSyntaxMemo, TStyledControl)
QV_CATALOG_STANDIN(TQvQRCodeGenerator, TStyledControl)
QV_CATALOG_STANDIN(TQvChart, TStyledControl)
QV_CATALOG_STANDIN(TQvAnimatedImage, TStyledControl)
QV_CATALOG_STANDIN(TQvWebBrowser, TStyledControl)
// The "Pro" controls.
QV_CATALOG_STANDIN(TQvProListViewDesignerPanel, TQvProVisualControl)

#undef QV_CATALOG_STANDIN
