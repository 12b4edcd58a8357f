#include "components/forms/stand_ins.h"

QV_CLASS(TqvRectangle, TRectangle)
  .Factory(ComponentFactory<TqvRectangle>())
QV_END_CLASS

QV_CLASS(TqvButton, TButton)
  .Factory(ComponentFactory<TqvButton>())
QV_END_CLASS

QV_CLASS(TqvListView, TListView)
  .Factory(ComponentFactory<TqvListView>())
QV_END_CLASS

QV_CLASS(TQvProVisualControl, TRectangle)
  .Factory(ComponentFactory<TQvProVisualControl>())
QV_END_CLASS

QV_CLASS(TQvProPanel, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProPanel>())
QV_END_CLASS

QV_CLASS(TQvProButton, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProButton>())
QV_END_CLASS

QV_CLASS(TQvSyntaxMemo, TMemo)
  .Factory(ComponentFactory<TQvSyntaxMemo>())
QV_END_CLASS


