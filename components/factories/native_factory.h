#pragma once
// TQvNativeFactory: the procs behind the script form's creation methods of the wrapped
// standard controls, layouts, shapes, pack controls, media components and helper objects, and
// the member procs bound on them. The wrapper classes are found by name in the class registry,
// so a method works as soon as its class is registered; until then it raises
// "<method>: <class> is not available yet" before creating anything.

#include <QString>

class TComponent;
class TObject;
class TwsVirtualMachine;

// Completes a component a proc created and gave its defaults: applies the name, sets the
// parent when both are FMX objects (nil: none), calls the component-created hook and returns
// the component to the script.
void FinishNativeComponent(TwsVirtualMachine* m, TComponent* component, TObject* parent, const QString& name);

class TQvNativeFactory {
public:
  TQvNativeFactory() = delete;

  // ---- creation methods ----
  static void AddNewComboBoxProc(TwsVirtualMachine* m);
  static void AddNewSwitchProc(TwsVirtualMachine* m);
  static void AddNewCheckBoxProc(TwsVirtualMachine* m);
  static void AddNewRadioButtonProc(TwsVirtualMachine* m);
  static void AddNewExpanderProc(TwsVirtualMachine* m);
  static void AddNewNumberBoxProc(TwsVirtualMachine* m);
  static void AddNewSearchBoxProc(TwsVirtualMachine* m);
  static void AddNewRectangleProc(TwsVirtualMachine* m);
  static void AddNewCircleProc(TwsVirtualMachine* m);
  static void AddNewImageProc(TwsVirtualMachine* m);
  static void AddNewDateEditProc(TwsVirtualMachine* m);
  static void AddNewMemoProc(TwsVirtualMachine* m);
  static void AddNewTimerProc(TwsVirtualMachine* m);
  static void AddNewMotionSensorProc(TwsVirtualMachine* m);
  static void AddNewScaledLayoutProc(TwsVirtualMachine* m);
  static void AddNewFramedScrollBoxProc(TwsVirtualMachine* m);
  static void AddNewNativeLabelProc(TwsVirtualMachine* m);
  static void AddNewNativeEditProc(TwsVirtualMachine* m);
  static void AddNewNativePanelProc(TwsVirtualMachine* m);
  static void AddNewNativeButtonProc(TwsVirtualMachine* m);
  static void AddNewNativeListViewProc(TwsVirtualMachine* m);
  static void AddNewStringGridProc(TwsVirtualMachine* m);
  static void AddNewGridLayoutProc(TwsVirtualMachine* m);
  static void AddNewFlowLayoutProc(TwsVirtualMachine* m);
  static void AddNewHorzScrollBoxProc(TwsVirtualMachine* m);
  static void AddNewLayoutProc(TwsVirtualMachine* m);
  static void AddNewMenuFrameProc(TwsVirtualMachine* m);
  static void AddNewPageControlProc(TwsVirtualMachine* m);
  static void AddNewPageControlContainerProc(TwsVirtualMachine* m);
  static void AddNewBitmapListAnimationProc(TwsVirtualMachine* m);
  static void AddNewRadioGroupProc(TwsVirtualMachine* m);
  static void AddNewHTMLTextProc(TwsVirtualMachine* m);
  static void AddNewSyntaxMemoProc(TwsVirtualMachine* m);
  static void AddNewQRCodeGeneratorProc(TwsVirtualMachine* m);
  static void AddNewChartProc(TwsVirtualMachine* m);
  static void AddNewGIFImageProc(TwsVirtualMachine* m);
  static void AddNewAnimatedImageProc(TwsVirtualMachine* m);
  static void AddNewMediaPlayerProc(TwsVirtualMachine* m);
  static void NewStringListProc(TwsVirtualMachine* m);
  static void NewCanvasProc(TwsVirtualMachine* m);
  static void NewControlProc(TwsVirtualMachine* m);

  // ---- members ----
  static void ComboBoxAddItemProc(TwsVirtualMachine* m);
  static void ComboBoxGetItemIndexProc(TwsVirtualMachine* m);  // also "Items"[i]
  static void ComboBoxGetValueIndexProc(TwsVirtualMachine* m);
  static void GridLayoutItemHeightGetProc(TwsVirtualMachine* m);
  static void GridLayoutItemHeightSetProc(TwsVirtualMachine* m);
  static void GridLayoutItemWidthGetProc(TwsVirtualMachine* m);
  static void GridLayoutItemWidthSetProc(TwsVirtualMachine* m);
  static void MediaPlayerPlayProc(TwsVirtualMachine* m);
  static void MediaPlayerStopProc(TwsVirtualMachine* m);
  static void MediaPlayerClearProc(TwsVirtualMachine* m);
  static void RadioGroupAddItemProc(TwsVirtualMachine* m);
  static void ChartInitSampleProc(TwsVirtualMachine* m);
  static void GIFImageLoadFromFileProc(TwsVirtualMachine* m);
  static void GIFImagePlayProc(TwsVirtualMachine* m);
  static void GIFImageStopProc(TwsVirtualMachine* m);
  static void CanvasAssignControlProc(TwsVirtualMachine* m);
  static void CanvasBeginSceneProc(TwsVirtualMachine* m);
  static void CanvasEndSceneProc(TwsVirtualMachine* m);
  static void ControlComponentNameProc(TwsVirtualMachine* m);
  static void ControlSetNameProc(TwsVirtualMachine* m);
  static void ControlGetClassNameProc(TwsVirtualMachine* m);
  static void AnimatedImageLoadFromFileProc(TwsVirtualMachine* m);
};
