/*
 * Publishes the factory methods of the script form. One static table ties each script name to its
 * parameters, its result class and the native proc that does the work, and
 * RegisterFormFactoryMethods walks it to define the methods on the scripter's TForm entry. The
 * KeyboardPan property is slipped in at a fixed place between two methods, which
 * QvKeyboardPanPosition derives from the table. TForm has to be registered with the scripter
 * beforehand. Result classes are looked up during registration, so classes that should appear as
 * result types must be known by then.
 */
#include "components/factories/form_factory_methods.h"

#include "components/factories/native_factory.h"
#include "components/factories/network_factory.h"
#include "components/factories/pro_factory.h"
#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/classinfo.h"
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/registry/member_catalog.h"

namespace {

// The parameter texts of the table below, each a list of name:Type pairs parted by semicolons. The
// number of pairs has to match the argument count in every row that uses the text: none here, so
// its rows say 0, while the status text has four and its row says 4.
constexpr const char* kNone = "";
// The name is argument 0 here. TQvCreation::Run reads argument 0 as the parent and argument 1 as
// the name, so a proc behind this text cannot leave both to Run's usual reading.
constexpr const char* kName = "xName:String";
// Two plain strings with neither a parent nor a component name among them.
constexpr const char* kGuids = "xOwnerProjectGUID:String; xOwnerClientGUID:String";
// The order matters: xOwner is argument 0 and xName argument 1, the places where TQvCreation::Run
// reads the visual parent and the name. Despite its name, xOwner does not become the owner there;
// the owner is the form the method is called on.
constexpr const char* kOwnerName = "xOwner:TComponent; xName:String";
// This text and the ones below keep the first two places and add their own values from argument 2
// on, the index a default made with QvArgDefault would use for the caption.
constexpr const char* kCaption = "xOwner:TComponent; xName:String; xCaption:String";
constexpr const char* kPrompt = "xOwner:TComponent; xName:String; xPromptText:String";
constexpr const char* kText = "xOwner:TComponent; xName:String; xText:String";
constexpr const char* kTitle = "xOwner:TComponent; xName:String; xTitle:String";
// Argument 2 is a number here, so a default that takes it needs ArgAsInteger; otherwise
// ApplyDefaults would read it as text.
constexpr const char* kInterval = "xOwner:TComponent; xName:String; xInterval:Integer";
constexpr const char* kStatus = "xOwner:TComponent; xName:String; xCaption:String; xStatus:String";

// The class entry of a result: the scripter's own entry when it has one, else the reflected
// class of that name; null while the program has neither.
const TwsHostClass* ResultClass(TwsCustomScripter& s, const char* name) {
  const QString n = QLatin1String(name);
  // The scripter's entry comes first, so a class registered there with its own members is also the
  // type scripts see on the result. An entry without a class reference does not count, and the
  // search goes on in the class registry.
  if (TwsClass* entry = s.ClassByName(n))
    if (entry->ClassRef()) return entry->ClassRef();
  const TClassInfo* cls = GetClass(n);
  // Null is a valid answer and does not stop the registration: the method is still defined, only
  // without a result class. A class missing at this point can therefore go unnoticed until a
  // script uses the result.
  return cls ? wsHostClassOf(cls) : nullptr;
}

} // namespace

// The table is built on the first call and then shared, so the reference stays good for the rest
// of the run and callers may keep it. Row order is part of the contract: methods are defined in
// this order, and the place of KeyboardPan is counted from it.
const std::vector<TQvFormFactoryMethod>& QvFormFactoryMethods() {
  // Each row holds the script name, the parameter text, the argument count, the result class, the
  // qualified name of the proc and the proc itself. The qualified name and the proc stand side by
  // side and must be changed together. Several script names may share one proc: AddNewLabel and
  // AddNewNativeLabel both lead to AddNewNativeLabelProc, and NewRemoteService and
  // AddNewRemoteService to NewRemoteServiceProc. The result class need not follow the script name
  // either; AddNewProStatusBadge gives a TQvProLabel.
  static const std::vector<TQvFormFactoryMethod> methods = {
      {"CreateProSettings", kNone, 0, "TQvProSettings", "TQvProFactory.CreateProSettingsProc", QvProc<&TQvProFactory::CreateProSettingsProc>()},
      {"AddNewProPanel", kOwnerName, 2, "TQvProPanel", "TQvProFactory.AddNewProPanelProc", QvProc<&TQvProFactory::AddNewProPanelProc>()},
      {"AddNewProLabel", kCaption, 3, "TQvProLabel", "TQvProFactory.AddNewProLabelProc", QvProc<&TQvProFactory::AddNewProLabelProc>()},
      {"AddNewProButton", kCaption, 3, "TQvProButton", "TQvProFactory.AddNewProButtonProc", QvProc<&TQvProFactory::AddNewProButtonProc>()},
      {"AddNewProEdit", kPrompt, 3, "TQvProEdit", "TQvProFactory.AddNewProEditProc", QvProc<&TQvProFactory::AddNewProEditProc>()},
      {"AddNewProSearchEdit", kPrompt, 3, "TQvProSearchEdit", "TQvProFactory.AddNewProSearchEditProc", QvProc<&TQvProFactory::AddNewProSearchEditProc>()},
      {"AddNewProDateEdit", kOwnerName, 2, "TQvProDateEdit", "TQvProFactory.AddNewProDateEditProc", QvProc<&TQvProFactory::AddNewProDateEditProc>()},
      {"AddNewProRadioGroup", kOwnerName, 2, "TQvProRadioGroup", "TQvProFactory.AddNewProRadioGroupProc", QvProc<&TQvProFactory::AddNewProRadioGroupProc>()},
      {"AddNewProSwitch", kOwnerName, 2, "TQvProSwitch", "TQvProFactory.AddNewProSwitchProc", QvProc<&TQvProFactory::AddNewProSwitchProc>()},
      {"AddNewProMemo", kPrompt, 3, "TQVProMemo", "TQvProFactory.AddNewProMemoProc", QvProc<&TQvProFactory::AddNewProMemoProc>()},
      {"AddNewProWebBrowser", kOwnerName, 2, "TQVProWebBrowser", "TQvProFactory.AddNewProWebBrowserProc", QvProc<&TQvProFactory::AddNewProWebBrowserProc>()},
      {"AddNewProListViewDesignerPanel", kOwnerName, 2, "TQvProListViewDesignerPanel", "TQvProFactory.AddNewProListViewDesignerPanelProc", QvProc<&TQvProFactory::AddNewProListViewDesignerPanelProc>()},
      {"NewProItems", kNone, 0, "TQvProItems", "TQvProFactory.NewProItemsProc", QvProc<&TQvProFactory::NewProItemsProc>()},
      {"AddNewProListView", kOwnerName, 2, "TQvProListView", "TQvProFactory.AddNewProListViewProc", QvProc<&TQvProFactory::AddNewProListViewProc>()},
      {"AddNewProImage", kOwnerName, 2, "TQvProImage", "TQvProFactory.AddNewProImageProc", QvProc<&TQvProFactory::AddNewProImageProc>()},
      {"AddNewProStatusBadge", kStatus, 4, "TQvProLabel", "TQvProFactory.AddNewProStatusBadgeProc", QvProc<&TQvProFactory::AddNewProStatusBadgeProc>()},
      {"AddNewProSecondaryButton", kCaption, 3, "TQvProButton", "TQvProFactory.AddNewProSecondaryButtonProc", QvProc<&TQvProFactory::AddNewProSecondaryButtonProc>()},
      {"AddNewLayout", kOwnerName, 2, "TQvLayout", "TQvNativeFactory.AddNewLayoutProc", QvProc<&TQvNativeFactory::AddNewLayoutProc>()},
      {"AddNewMediaPlayer", kOwnerName, 2, "TQvMediaPlayer", "TQvNativeFactory.AddNewMediaPlayerProc", QvProc<&TQvNativeFactory::AddNewMediaPlayerProc>()},
      {"AddNewBitmapListAnimation", kOwnerName, 2, "TQvBitMapListAnimation", "TQvNativeFactory.AddNewBitmapListAnimationProc", QvProc<&TQvNativeFactory::AddNewBitmapListAnimationProc>()},
      {"AddNewMenuFrame", kOwnerName, 2, "TQvMenuFrame", "TQvNativeFactory.AddNewMenuFrameProc", QvProc<&TQvNativeFactory::AddNewMenuFrameProc>()},
      {"NewStringList", kNone, 0, "TQvStringList", "TQvNativeFactory.NewStringListProc", QvProc<&TQvNativeFactory::NewStringListProc>()},
      {"NewCanvas", kNone, 0, "TqvCanvas", "TQvNativeFactory.NewCanvasProc", QvProc<&TQvNativeFactory::NewCanvasProc>()},
      {"AddNewRadioGroup", kCaption, 3, "TQvRadioGroup", "TQvNativeFactory.AddNewRadioGroupProc", QvProc<&TQvNativeFactory::AddNewRadioGroupProc>()},
      {"AddNewHTMLText", kText, 3, "TQvHTMLText", "TQvNativeFactory.AddNewHTMLTextProc", QvProc<&TQvNativeFactory::AddNewHTMLTextProc>()},
      {"AddNewSyntaxMemo", kOwnerName, 2, "TQvSyntaxMemo", "TQvNativeFactory.AddNewSyntaxMemoProc", QvProc<&TQvNativeFactory::AddNewSyntaxMemoProc>()},
      {"AddNewQRCodeGenerator", kText, 3, "TQvQRCodeGenerator", "TQvNativeFactory.AddNewQRCodeGeneratorProc", QvProc<&TQvNativeFactory::AddNewQRCodeGeneratorProc>()},
      {"AddNewChart", kTitle, 3, "TQvChart", "TQvNativeFactory.AddNewChartProc", QvProc<&TQvNativeFactory::AddNewChartProc>()},
      {"AddNewGIFImage", kOwnerName, 2, "TqvGIFImage", "TQvNativeFactory.AddNewGIFImageProc", QvProc<&TQvNativeFactory::AddNewGIFImageProc>()},
      {"NewControl", kName, 1, "TqvControl", "TQvNativeFactory.NewControlProc", QvProc<&TQvNativeFactory::NewControlProc>()},
      {"AddNewAnimatedImage", kOwnerName, 2, "TQvAnimatedImage", "TQvNativeFactory.AddNewAnimatedImageProc", QvProc<&TQvNativeFactory::AddNewAnimatedImageProc>()},
      {"AddNewWebBrowser", kOwnerName, 2, "TQvWebBrowser", "TQvNetworkFactory.AddNewWebBrowserProc", QvProc<&TQvNetworkFactory::AddNewWebBrowserProc>()},
      {"AddNewHttp", kOwnerName, 2, "TQvHttp", "TQvNetworkFactory.AddNewHttpProc", QvProc<&TQvNetworkFactory::AddNewHttpProc>()},
      {"NewRest", kName, 1, "TQVRest", "TQvNetworkFactory.NewRestProc", QvProc<&TQvNetworkFactory::NewRestProc>()},
      {"AddNewMqttClient", kOwnerName, 2, "TqvMQTTClient", "TQvNetworkFactory.AddNewMqttClientProc", QvProc<&TQvNetworkFactory::AddNewMqttClientProc>()},
      {"NewMQTT", kGuids, 2, "TqvMQTT", "TQvNetworkFactory.NewMQTTProc", QvProc<&TQvNetworkFactory::NewMQTTProc>()},
      {"NewRemoteService", kName, 1, "TqvRemoteService", "TQvNetworkFactory.NewRemoteServiceProc", QvProc<&TQvNetworkFactory::NewRemoteServiceProc>()},
      {"AddNewRemoteService", kName, 1, "TqvRemoteService", "TQvNetworkFactory.NewRemoteServiceProc", QvProc<&TQvNetworkFactory::NewRemoteServiceProc>()},
      {"NewMerkatoServices", kName, 1, "TqvMerkatoServices", "TQvNetworkFactory.NewMerkatoServicesProc", QvProc<&TQvNetworkFactory::NewMerkatoServicesProc>()},
      {"NewOpenAIEngine", kName, 1, "TqvOpenAIEngine", "TQvNetworkFactory.NewOpenAIEngineProc", QvProc<&TQvNetworkFactory::NewOpenAIEngineProc>()},
      {"AddNewVertScrollBox", kOwnerName, 2, "TQvVertScrollBox", "TQvProFactory.AddNewVertScrollBoxProc", QvProc<&TQvProFactory::AddNewVertScrollBoxProc>()},
      {"AddNewComboBox", kOwnerName, 2, "TqvComboBox", "TQvNativeFactory.AddNewComboBoxProc", QvProc<&TQvNativeFactory::AddNewComboBoxProc>()},
      {"AddNewSwitch", kOwnerName, 2, "TqvSwitch", "TQvNativeFactory.AddNewSwitchProc", QvProc<&TQvNativeFactory::AddNewSwitchProc>()},
      {"AddNewCheckBox", kCaption, 3, "TQvCheckBox", "TQvNativeFactory.AddNewCheckBoxProc", QvProc<&TQvNativeFactory::AddNewCheckBoxProc>()},
      {"AddNewRadioButton", kCaption, 3, "TQvRadioButton", "TQvNativeFactory.AddNewRadioButtonProc", QvProc<&TQvNativeFactory::AddNewRadioButtonProc>()},
      {"AddNewExpander", kCaption, 3, "TQvExpander", "TQvNativeFactory.AddNewExpanderProc", QvProc<&TQvNativeFactory::AddNewExpanderProc>()},
      {"AddNewNumberBox", kOwnerName, 2, "TQvNumberBox", "TQvNativeFactory.AddNewNumberBoxProc", QvProc<&TQvNativeFactory::AddNewNumberBoxProc>()},
      {"AddNewSearchBox", kPrompt, 3, "TSearchBox", "TQvNativeFactory.AddNewSearchBoxProc", QvProc<&TQvNativeFactory::AddNewSearchBoxProc>()},
      {"AddNewRectangle", kOwnerName, 2, "TqvRectangle", "TQvNativeFactory.AddNewRectangleProc", QvProc<&TQvNativeFactory::AddNewRectangleProc>()},
      {"AddNewCircle", kOwnerName, 2, "TQvCircle", "TQvNativeFactory.AddNewCircleProc", QvProc<&TQvNativeFactory::AddNewCircleProc>()},
      {"AddNewImage", kOwnerName, 2, "TQvImage", "TQvNativeFactory.AddNewImageProc", QvProc<&TQvNativeFactory::AddNewImageProc>()},
      {"AddNewDateEdit", kOwnerName, 2, "TQvDateEdit", "TQvNativeFactory.AddNewDateEditProc", QvProc<&TQvNativeFactory::AddNewDateEditProc>()},
      {"AddNewMemo", kCaption, 3, "TQvMemo", "TQvNativeFactory.AddNewMemoProc", QvProc<&TQvNativeFactory::AddNewMemoProc>()},
      {"AddNewTimer", kInterval, 3, "TQvTimer", "TQvNativeFactory.AddNewTimerProc", QvProc<&TQvNativeFactory::AddNewTimerProc>()},
      {"AddNewSensorsMotion", kOwnerName, 2, "TQvMotionSensor", "TQvNativeFactory.AddNewMotionSensorProc", QvProc<&TQvNativeFactory::AddNewMotionSensorProc>()},
      {"AddNewScaledLayout", kOwnerName, 2, "TQvScaledLayout", "TQvNativeFactory.AddNewScaledLayoutProc", QvProc<&TQvNativeFactory::AddNewScaledLayoutProc>()},
      {"AddNewFramedScrollBox", kOwnerName, 2, "TQvFramedScrollBox", "TQvNativeFactory.AddNewFramedScrollBoxProc", QvProc<&TQvNativeFactory::AddNewFramedScrollBoxProc>()},
      {"AddNewLabel", kCaption, 3, "TqvLabel", "TQvNativeFactory.AddNewNativeLabelProc", QvProc<&TQvNativeFactory::AddNewNativeLabelProc>()},
      {"AddNewEdit", kPrompt, 3, "TqvEdit", "TQvNativeFactory.AddNewNativeEditProc", QvProc<&TQvNativeFactory::AddNewNativeEditProc>()},
      {"AddNewPanel", kOwnerName, 2, "TQvPanel", "TQvNativeFactory.AddNewNativePanelProc", QvProc<&TQvNativeFactory::AddNewNativePanelProc>()},
      {"AddNewButton", kCaption, 3, "TqvButton", "TQvNativeFactory.AddNewNativeButtonProc", QvProc<&TQvNativeFactory::AddNewNativeButtonProc>()},
      {"AddNewListView", kOwnerName, 2, "TqvListView", "TQvNativeFactory.AddNewNativeListViewProc", QvProc<&TQvNativeFactory::AddNewNativeListViewProc>()},
      {"AddNewNativeLabel", kCaption, 3, "TqvLabel", "TQvNativeFactory.AddNewNativeLabelProc", QvProc<&TQvNativeFactory::AddNewNativeLabelProc>()},
      {"AddNewNativeEdit", kPrompt, 3, "TqvEdit", "TQvNativeFactory.AddNewNativeEditProc", QvProc<&TQvNativeFactory::AddNewNativeEditProc>()},
      {"AddNewNativePanel", kOwnerName, 2, "TQvPanel", "TQvNativeFactory.AddNewNativePanelProc", QvProc<&TQvNativeFactory::AddNewNativePanelProc>()},
      {"AddNewNativeButton", kCaption, 3, "TqvButton", "TQvNativeFactory.AddNewNativeButtonProc", QvProc<&TQvNativeFactory::AddNewNativeButtonProc>()},
      {"AddNewNativeListView", kOwnerName, 2, "TqvListView", "TQvNativeFactory.AddNewNativeListViewProc", QvProc<&TQvNativeFactory::AddNewNativeListViewProc>()},
      {"AddNewStringGrid", kOwnerName, 2, "TqvStringGrid", "TQvNativeFactory.AddNewStringGridProc", QvProc<&TQvNativeFactory::AddNewStringGridProc>()},
      {"AddNewGridLayout", kOwnerName, 2, "TQVGridLayout", "TQvNativeFactory.AddNewGridLayoutProc", QvProc<&TQvNativeFactory::AddNewGridLayoutProc>()},
      {"AddNewFlowLayout", kOwnerName, 2, "TQvFlowLayout", "TQvNativeFactory.AddNewFlowLayoutProc", QvProc<&TQvNativeFactory::AddNewFlowLayoutProc>()},
      {"AddNewHorzScrollBox", kOwnerName, 2, "TQvHorzScrollBox", "TQvNativeFactory.AddNewHorzScrollBoxProc", QvProc<&TQvNativeFactory::AddNewHorzScrollBoxProc>()},
      {"AddNewPageControl", kOwnerName, 2, "TQvPageControl", "TQvNativeFactory.AddNewPageControlProc", QvProc<&TQvNativeFactory::AddNewPageControlProc>()},
      {"AddNewPageControlContainer", kCaption, 3, "TQvPageControlContainer", "TQvNativeFactory.AddNewPageControlContainerProc", QvProc<&TQvNativeFactory::AddNewPageControlContainerProc>()},
      {"AddNewProComboBox", kOwnerName, 2, "TQVProComboBox", "TQvProFactory.AddNewProComboBoxProc", QvProc<&TQvProFactory::AddNewProComboBoxProc>()},
      {"AddNewProGrid", kOwnerName, 2, "TQVProGrid", "TQvProFactory.AddNewProGridProc", QvProc<&TQvProFactory::AddNewProGridProc>()},
      {"AddNewMQTTConnection", kOwnerName, 2, "TqvMQTT", "TQvNetworkFactory.AddNewMQTTConnectionProc", QvProc<&TQvNetworkFactory::AddNewMQTTConnectionProc>()},
  };
  return methods;
}

// Finds the row index before which KeyboardPan is defined, one past AddNewButton. With the present
// table AddNewButton is at index 60, counted from 0, so the result is 61 and the property lands
// just before AddNewListView. Searching by name keeps the place right when rows are added or
// removed further up.
int QvKeyboardPanPosition() {
  const auto& methods = QvFormFactoryMethods();
  // The whole name is compared, with case, so AddNewProButton at index 3 does not end the search
  // early.
  for (size_t i = 0; i < methods.size(); ++i)
    if (QLatin1String(methods[i].Name) == QLatin1String("AddNewButton")) return int(i) + 1;
  return int(methods.size());
}

// Defines all methods of the table on one scripter. Nothing here remembers an earlier call, so
// each scripter needs its own, made after its TForm entry exists and after the result classes are
// known.
void RegisterFormFactoryMethods(TwsCustomScripter& scripter) {
  TwsClass* form = scripter.ClassByName(QStringLiteral("TForm"));
  // Stops before anything is defined, so a wrong order of registration shows up at once with a
  // clear message and leaves no half-filled form entry.
  if (!form) throw EInvalidOperation(QStringLiteral("RegisterFormFactoryMethods: TForm is not registered"));
  const auto& methods = QvFormFactoryMethods();
  const int panAfter = QvKeyboardPanPosition();
  for (int i = 0; i < int(methods.size()); ++i) {
    // Tested at the top of the pass, before the row's own method: at index 61 the property is set
    // first and AddNewListView follows. The property is defined at the start of a pass, so a row
    // has to come after AddNewButton in the table.
    if (i == panAfter)
      form->SetProp(QStringLiteral("KeyboardPan"), tkVariant, QvProc<&TQvCoreFormApi::FormKeyboardPanGetProc>(),
                       QvProc<&TQvCoreFormApi::FormKeyboardPanSetProc>());
    const TQvFormFactoryMethod& def = methods[size_t(i)];
    // Every method returns an object, hence tkClass for all rows, with the class narrowed by
    // ResultClass where one is found. Both counts come from the same field of the row, so a
    // changed parameter list needs a new count and a new text in the table and nothing here.
    form->DefineMethod(QLatin1String(def.Name), def.ArgCount, tkClass, ResultClass(scripter, def.ResultClass), def.Proc,
                       false, def.ArgCount, QLatin1String(def.ParameterText));
  }
}
