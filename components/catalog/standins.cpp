#include "components/catalog/standins.h"

#include "platform/typeinfo/builder.h"

#define QV_CATALOG_STANDIN_CLASS(Name, Base)                                                \
  QV_CLASS(Name, Base)                                                                      \
    .Factory(ComponentFactory<Name>())                                                      \
    .Constructor("Create", [](TComponent* AOwner) { return new Name(AOwner); }).Params({"AOwner"}) \
  QV_END_CLASS

QV_CATALOG_STANDIN_CLASS(TqvButton, TButton)
QV_CATALOG_STANDIN_CLASS(TqvLabel, TLabel)
QV_CATALOG_STANDIN_CLASS(TqvEdit, TEdit)
QV_CATALOG_STANDIN_CLASS(TQvPanel, TPanel)
QV_CATALOG_STANDIN_CLASS(TqvRectangle, TRectangle)
QV_CATALOG_STANDIN_CLASS(TQvCircle, TCircle)
QV_CATALOG_STANDIN_CLASS(TQvImage, TImage)
QV_CATALOG_STANDIN_CLASS(TQvMemo, TMemo)
QV_CATALOG_STANDIN_CLASS(TQvDateEdit, TDateEdit)
QV_CATALOG_STANDIN_CLASS(TqvComboBox, TComboBox)
QV_CATALOG_STANDIN_CLASS(TQvCheckBox, TCheckBox)
QV_CATALOG_STANDIN_CLASS(TQvRadioButton, TRadioButton)
QV_CATALOG_STANDIN_CLASS(TqvSwitch, TSwitch)
QV_CATALOG_STANDIN_CLASS(TQvNumberBox, TNumberBox)
QV_CATALOG_STANDIN_CLASS(TQvExpander, TExpander)
QV_CATALOG_STANDIN_CLASS(TQvLayout, TLayout)
QV_CATALOG_STANDIN_CLASS(TQvScaledLayout, TScaledLayout)
QV_CATALOG_STANDIN_CLASS(TQvMenuFrame, TQvLayout)
QV_CATALOG_STANDIN_CLASS(TQVGridLayout, TGridLayout)
QV_CATALOG_STANDIN_CLASS(TQvFlowLayout, TFlowLayout)
QV_CATALOG_STANDIN_CLASS(TQvVertScrollBox, TVertScrollBox)
QV_CATALOG_STANDIN_CLASS(TQvHorzScrollBox, THorzScrollBox)
QV_CATALOG_STANDIN_CLASS(TQvFramedScrollBox, TFramedScrollBox)
QV_CATALOG_STANDIN_CLASS(TqvListView, TListView)
QV_CATALOG_STANDIN_CLASS(TqvStringGrid, TStringGrid)
QV_CATALOG_STANDIN_CLASS(TQvPageControl, TStyledControl)
QV_CATALOG_STANDIN_CLASS(TQvPageControlContainer, TStyledControl)
QV_CATALOG_STANDIN_CLASS(TQvRadioGroup, TStyledControl)
QV_CATALOG_STANDIN_CLASS(TQvHTMLText, TStyledControl)
QV_CATALOG_STANDIN_CLASS(TQvSyntaxMemo, TStyledControl)
QV_CATALOG_STANDIN_CLASS(TQvQRCodeGenerator, TStyledControl)
QV_CATALOG_STANDIN_CLASS(TQvChart, TStyledControl)
QV_CATALOG_STANDIN_CLASS(TQvAnimatedImage, TStyledControl)
QV_CATALOG_STANDIN_CLASS(TQvWebBrowser, TStyledControl)
QV_CATALOG_STANDIN_CLASS(TQvProListViewDesignerPanel, TQvProVisualControl)
