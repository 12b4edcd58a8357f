/*
 * Fills a scripter with the component classes, their members, the form's creation methods and the
 * constants. Classes come from static tables and are described by type information; members that
 * need a callback come from rows holding a qualified callback name. RegisterComponentLibrary first
 * fills the process-wide callback table, then defines the classes, then the member rows, because a
 * member is attached to an existing class entry and its callback is resolved at that moment. A
 * native class that is not registered is passed over together with its members, and
 * MissingComponentLibraryClasses reports such names.
 */
#include "scriptapi/registry/component_library.h"

#include "components/factories/factory_callbacks.h"
#include "components/factories/form_factory_methods.h"
#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/scripter/scripter.h"
#include "engine/values/host_objects.h"
#include "engine/values/reflected_objects.h"
#include "platform/kit/kitgrid.h"
#include "platform/typeinfo/classinfo.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/component_callbacks.h"
#include "scriptapi/registry/component_constants.h"
#include "scriptapi/registry/component_members.h"
#include "scriptapi/registry/member_catalog.h"

#include <QHash>

namespace {

// ---- class definitions ----

// Which member group follows a class definition directly.
enum TInlineGroup : quint8 { igNone, igProSettings, igFontSettings, igProLabel, igGridLayout, igStringList, igWebBrowser };

// One class to define. Recursive has an effect in the form A tables; DefineFormB passes false
// whatever the row says.
struct TClassRow {
  const char* ScriptName;  // form A: the class's own name
  const char* NativeName;  // the native class
  bool Recursive = false;
  TInlineGroup Group = igNone;
};

// Form A: under the class's own name, an existing entry left as it is.
constexpr TClassRow kFormA[] = {
    {"TQvProSettings", "TQvProSettings", false, igProSettings},
    {"TQvProButtonSettings", "TQvProButtonSettings"},
    {"TQvProListViewSettings", "TQvProListViewSettings"},
    {"TQvTextSettings", "TQvTextSettings"},
    {"TQvFontSettings", "TQvFontSettings", false, igFontSettings},
    {"TQvProPanel", "TQvProPanel"},
    {"TQvProLabel", "TQvProLabel", false, igProLabel},
    {"TQvProButton", "TQvProButton"},
    {"TQvProEdit", "TQvProEdit"},
    {"TQvProSearchEdit", "TQvProSearchEdit"},
    {"TQvProDateEdit", "TQvProDateEdit"},
    {"TQvProRadioGroup", "TQvProRadioGroup"},
    {"TQvProSwitch", "TQvProSwitch"},
    {"TQVProMemo", "TQVProMemo"},
    {"TQVProWebBrowser", "TQVProWebBrowser"},
    {"TQvProListViewDesignerPanel", "TQvProListViewDesignerPanel"},
    {"TQvProItems", "TQvProItems"},
    {"TQvProListView", "TQvProListView"},
    {"TQvProImagePicture", "TQvProImagePicture"},
    {"TQvProImageProperties", "TQvProImageProperties"},
    {"TQvProImage", "TQvProImage"},
    {"TKitGridOptions", "TKitGridOptions", true},
    {"TKitGridAppearance", "TKitGridAppearance", true},
    // The draw form's "PaintBox": scripts call its public members by name.
    {"TqvPaintBox", "TqvPaintBox"},
};
// Then the record type, then these.
constexpr TClassRow kFormAAfterRecord[] = {
    {"TQVProGrid", "TQVProGrid"},
    {"TQVProComboBox", "TQVProComboBox"},
    {"TKitTabSetTabSize", "TKitTabSetTabSize", true},
    {"TKitTabSetLayout", "TKitTabSetLayout", true},
};

// Form B: under a script name, an existing entry extended with the members.
constexpr TClassRow kFormB[] = {
    {"TQVGridDefaultDrawCell", "TQVGridDefaultDrawCell"},
    {"TqvLayout", "TQvLayout"},
    {"TqvVertScrollBox", "TQvVertScrollBox"},
    {"TqvComboBox", "TqvComboBox"},
    {"TqvSwitch", "TqvSwitch"},
    {"TQvCheckBox", "TQvCheckBox"},
    {"TQvRadioButton", "TQvRadioButton"},
    {"TQvExpander", "TQvExpander"},
    {"TQvNumberBox", "TQvNumberBox"},
    {"TSearchBox", "TSearchBox"},
    {"TqvRectangle", "TqvRectangle"},
    {"TQvCircle", "TQvCircle"},
    {"TQvImage", "TQvImage"},
    {"TQvDateEdit", "TQvDateEdit"},
    {"TQvMemo", "TQvMemo"},
    {"TQvTimer", "TQvTimer"},
    {"TQvScaledLayout", "TQvScaledLayout"},
    {"TQvFramedScrollBox", "TQvFramedScrollBox"},
    {"TQvVertScrollBox", "TQvVertScrollBox"},
    {"TqvLabel", "TqvLabel"},
    {"TqvEdit", "TqvEdit"},
    {"TQvPanel", "TQvPanel"},
    {"TqvButton", "TqvButton"},
    {"TqvListView", "TqvListView"},
    {"TqvStringGrid", "TqvStringGrid"},
    {"TQVGridLayout", "TQVGridLayout", false, igGridLayout},
    {"TQvFlowLayout", "TQvFlowLayout"},
    {"TQvHorzScrollBox", "TQvHorzScrollBox"},
    {"TQvPageControl", "TQvPageControl"},
    {"TQvPageControlContainer", "TQvPageControlContainer"},
    {"TQvMediaPlayer", "TQvMediaPlayer"},
    {"TQvBitMapListAnimation", "TQvBitMapListAnimation"},
    {"TQvMenuFrame", "TQvMenuFrame"},
    {"TqvStringList", "TQvStringList", false, igStringList},
    {"TqvCanvas", "TqvCanvas"},
    {"TqvGIFImage", "TqvGIFImage"},
    {"TQvRadioGroup", "TQvRadioGroup"},
    {"TQvHTMLText", "TQvHTMLText"},
    {"TQvSyntaxMemo", "TQvSyntaxMemo"},
    {"TQvQRCodeGenerator", "TQvQRCodeGenerator"},
    {"TQVChart", "TQvChart"},
    {"TqvControl", "TqvControl"},
    {"TQVAnimatedImage", "TQvAnimatedImage"},
    {"TQvWebBrowser", "TQvWebBrowser", false, igWebBrowser},
    {"TQvHttp", "TQvHttp"},
    {"TQVRest", "TQVRest"},
    {"TqvMQTTClient", "TqvMQTTClient"},
    {"TqvMQTT", "TqvMQTT"},
    {"TqvRemoteService", "TqvRemoteService"},
    {"TqvMerkatoServices", "TqvMerkatoServices"},
    {"TqvOpenAIEngine", "TqvOpenAIEngine"},
};

// ---- members ----

struct TMemberRow {
  // Looked up with ClassByName, so it has to be the script name, for example "TqvStringList" and
  // not the native "TQvStringList".
  const char* ClassName;  // the class entry's script name
  const char* Name;
  bool IsProperty = false;
  qint32 ArgCount = 0;  // methods: arguments; properties: indices
  // Handed to DefineMethod unchanged; property rows leave it at 0.
  qint32 Optional = 0;
  TwsTypeKind Kind = tkNone;     // result kind / property kind
  // Turned into a host class by HostClassNamed; when it is empty or names an unregistered class,
  // the member is defined without one.
  const char* ResultClass = "";  // class of an object result or property
  bool IsClassMethod = false;
  // The parameter list in the script language's notation, with as many name and type pairs as
  // ArgCount says.
  const char* Params = "";
  const char* Callback = "";  // method or getter
  const char* Setter = "";    // empty: read-only
};

constexpr const char* kB = "TQuorvelRttiBridge.";

// Builds the row of an instance method without a result class. The class method
// TqvMerkatoServices.Create needs both of those fields and is therefore written out as a full row.
TMemberRow Method(const char* cls, const char* name, qint32 argc, qint32 opt, TwsTypeKind kind, const char* params,
                  const char* callback) {
  return TMemberRow{cls, name, false, argc, opt, kind, "", false, params, callback, ""};
}
// The index count is stored in ArgCount, so 0 is a plain property, 1 one with a single index and 2
// one with two, such as Cells. An empty setter makes the property read-only.
TMemberRow Prop(const char* cls, const char* name, TwsTypeKind kind, qint32 indices, const char* getter,
                const char* setter, const char* propClass = "") {
  return TMemberRow{cls, name, true, indices, 0, kind, propClass, false, "", getter, setter};
}

// Returns the rows that are defined directly after their class, ahead of the general member table.
// The class names in the rows repeat the script name of the table row that selects the group.
std::vector<TMemberRow> InlineGroup(TInlineGroup g) {
  switch (g) {
  case igNone: return {};
  case igProSettings:
    return {Prop("TQvProSettings", "FontStyle", tkVariant, 0, "TQuorvelRttiBridge.ProSettingsFontStyleGetProc",
                 "TQuorvelRttiBridge.ProSettingsFontStyleSetProc")};
  case igFontSettings:
    return {Prop("TQvFontSettings", "Style", tkVariant, 0, "TQuorvelRttiBridge.FontSettingsStyleGetProc",
                 "TQuorvelRttiBridge.FontSettingsStyleSetProc")};
  case igProLabel:
    // An object property: its last argument names the class of the returned object, so that
    // scripts can go on to that object's members. It has no setter, so the reference cannot be
    // replaced.
    return {Prop("TQvProLabel", "Properties", tkClass, 0, "TQuorvelRttiBridge.ProLabelPropertiesGetProc", "",
                 "TQvProSettings")};
  case igGridLayout:
    return {Prop("TQVGridLayout", "ItemHeight", tkFloat, 0, "TQvNativeFactory.GridLayoutItemHeightGetProc",
                 "TQvNativeFactory.GridLayoutItemHeightSetProc"),
            Prop("TQVGridLayout", "ItemWidth", tkFloat, 0, "TQvNativeFactory.GridLayoutItemWidthGetProc",
                 "TQvNativeFactory.GridLayoutItemWidthSetProc")};
  // The braces are required: without them the jump to the next case label would cross the
  // initialisation of c, which C++ rejects.
  case igStringList: {
    const char* c = "TqvStringList";
    return {Method(c, "SaveToFile", 2, 1, tkNone, "FileName:String;Encoding:TObject",
                   "TQuorvelRttiBridge.StringsSaveToFileProc"),
            Method(c, "LoadFromFile", 2, 1, tkNone, "FileName:String;Encoding:TObject",
                   "TQuorvelRttiBridge.StringsLoadFromFileProc"),
            Prop(c, "Count", tkInteger, 0, "TQuorvelRttiBridge.StringsCountGetProc", ""),
            Prop(c, "Capacity", tkInteger, 0, "TQuorvelRttiBridge.StringListCapacityGetProc",
                 "TQuorvelRttiBridge.StringListCapacitySetProc"),
            Prop(c, "Sorted", tkVariant, 0, "TQuorvelRttiBridge.StringListSortedGetProc",
                 "TQuorvelRttiBridge.StringListSortedSetProc"),
            Prop(c, "Text", tkString, 0, "TQuorvelRttiBridge.StringsTextGetProc",
                 "TQuorvelRttiBridge.StringsTextSetProc"),
            Prop(c, "Strings", tkString, 1, "TQuorvelRttiBridge.StringsItemGetProc",
                 "TQuorvelRttiBridge.StringsItemSetProc"),
            Method(c, "Add", 1, 1, tkInteger, "S:String", "TQuorvelRttiBridge.StringsAddProc"),
            Method(c, "Insert", 2, 2, tkNone, "Index:Integer;S:String", "TQuorvelRttiBridge.StringListInsertProc"),
            Method(c, "Delete", 1, 1, tkNone, "Index:Integer", "TQuorvelRttiBridge.StringsDeleteProc"),
            Method(c, "Clear", 0, 0, tkNone, "", "TQuorvelRttiBridge.StringsClearProc"),
            Method(c, "IndexOf", 1, 1, tkInteger, "S:String", "TQuorvelRttiBridge.StringsIndexOfProc")};
  }
  case igWebBrowser:
    return {Method("TQvWebBrowser", "Navigate", 1, 1, tkNone, "AURL:String", "TQvNetworkFactory.WebBrowserNavigateProc")};
  }
  // Reached for a value outside the enumeration; it yields no members.
  return {};
}

// Builds the rows afresh on every call, in the order in which they are defined. The rows store
// bare pointers, which stay valid after the return because they point at string literals; a name
// composed at run time could not be stored this way.
std::vector<TMemberRow> MemberTable() {
  std::vector<TMemberRow> t;
  auto m = [&](const char* cls, const char* name, qint32 argc, qint32 opt, TwsTypeKind kind, const char* params,
               const char* callback) { t.push_back(Method(cls, name, argc, opt, kind, params, callback)); };
  auto p = [&](const char* cls, const char* name, TwsTypeKind kind, qint32 indices, const char* getter,
               const char* setter) { t.push_back(Prop(cls, name, kind, indices, getter, setter)); };
  // The variable holds the class for the rows that follow until it is reassigned. The pointer is
  // copied into each row, so changing it later does not affect earlier rows.
  const char* c = "TQvProListView";
  m(c, "AddItem", 4, 4, tkNone, "ACaption:String; ADetail:String; ABadge:String; AAccentColor:Integer",
    "TQvProFactory.ProListViewAddItemProc");
  m(c, "ClearList", 0, 0, tkNone, "", "TQvProFactory.ProListViewClearProc");
  c = "TqvComboBox";
  p(c, "Items", tkString, 1, "TQvNativeFactory.ComboBoxGetItemIndexProc", "");
  m(c, "AddItem", 2, 1, tkNone, "AText:String; AValue:String", "TQvNativeFactory.ComboBoxAddItemProc");
  m(c, "GetItemIndex", 1, 1, tkString, "selectedIndex:Integer", "TQvNativeFactory.ComboBoxGetItemIndexProc");
  m(c, "GetValueIndex", 1, 1, tkString, "selectedIndex:Integer", "TQvNativeFactory.ComboBoxGetValueIndexProc");
  c = "TQvMediaPlayer";
  m(c, "Play", 0, 0, tkNone, "", "TQvNativeFactory.MediaPlayerPlayProc");
  m(c, "Stop", 0, 0, tkNone, "", "TQvNativeFactory.MediaPlayerStopProc");
  m(c, "Clear", 0, 0, tkNone, "", "TQvNativeFactory.MediaPlayerClearProc");
  m("TQvRadioGroup", "AddItem", 1, 1, tkNone, "AText:String", "TQvNativeFactory.RadioGroupAddItemProc");
  m("TQVChart", "InitSample", 0, 0, tkNone, "", "TQvNativeFactory.ChartInitSampleProc");
  c = "TqvGIFImage";
  m(c, "LoadFromFile", 1, 1, tkNone, "AFileName:String", "TQvNativeFactory.GIFImageLoadFromFileProc");
  m(c, "Play", 0, 0, tkNone, "", "TQvNativeFactory.GIFImagePlayProc");
  m(c, "Stop", 0, 0, tkNone, "", "TQvNativeFactory.GIFImageStopProc");
  c = "TqvCanvas";
  m(c, "AssignControl", 1, 1, tkNone, "AControl:TControl", "TQvNativeFactory.CanvasAssignControlProc");
  m(c, "BeginScene", 0, 0, tkNone, "", "TQvNativeFactory.CanvasBeginSceneProc");
  m(c, "EndScene", 0, 0, tkNone, "", "TQvNativeFactory.CanvasEndSceneProc");
  c = "TqvControl";
  m(c, "ComponentName", 0, 0, tkString, "", "TQvNativeFactory.ControlComponentNameProc");
  m(c, "SetName", 1, 1, tkNone, "AName:String", "TQvNativeFactory.ControlSetNameProc");
  m(c, "GetClassName", 0, 0, tkString, "", "TQvNativeFactory.ControlGetClassNameProc");
  m("TQVAnimatedImage", "LoadFromFile", 1, 1, tkNone, "AFileName:String",
    "TQvNativeFactory.AnimatedImageLoadFromFileProc");
  c = "TQvHttp";
  m(c, "GetRequest", 1, 1, tkString, "AURL:String", "TQvNetworkFactory.HttpGetRequestProc");
  m(c, "PostRequest", 2, 2, tkString, "AURL:String; AParamsText:String", "TQvNetworkFactory.HttpPostRequestProc");
  c = "TQVRest";
  m(c, "AddHeader", 2, 2, tkNone, "AKey:String; AValue:String", "TQvNetworkFactory.RestAddHeaderProc");
  m(c, "AddQuery", 2, 2, tkNone, "AKey:String; AValue:String", "TQvNetworkFactory.RestAddQueryProc");
  m(c, "AddBody", 2, 2, tkNone, "ABody:String; AContentType:String", "TQvNetworkFactory.RestAddBodyProc");
  m(c, "Execute", 0, 0, tkNone, "", "TQvNetworkFactory.RestExecuteProc");
  m(c, "ExecuteAsync", 0, 0, tkNone, "", "TQvNetworkFactory.RestExecuteAsyncProc");
  c = "TqvMQTTClient";
  m(c, "Connect", 0, 0, tkNone, "", "TQvNetworkFactory.MqttConnectProc");
  m(c, "Disconnect", 0, 0, tkNone, "", "TQvNetworkFactory.MqttDisconnectProc");
  m(c, "Subscribe", 2, 2, tkNone, "ATopic:String; AQoS:Integer", "TQvNetworkFactory.MqttSubscribeProc");
  m(c, "Unsubscribe", 1, 1, tkNone, "ATopic:String", "TQvNetworkFactory.MqttUnsubscribeProc");
  m(c, "Publish", 3, 3, tkNone, "ATopic:String; APayload:String; AQoS:Integer", "TQvNetworkFactory.MqttPublishProc");
  // Takes its arguments in another order than Publish: there is no topic, and a retain flag comes
  // last.
  m(c, "Send", 3, 2, tkNone, "APayload:String; AQoS:Integer; ARetain:Boolean", "TQvNetworkFactory.MqttSendProc");
  c = "TqvMQTT";
  m(c, "Connect", 0, 0, tkNone, "", "TQvNetworkFactory.OldMqttConnectProc");
  m(c, "Disconnect", 0, 0, tkNone, "", "TQvNetworkFactory.OldMqttDisconnectProc");
  m(c, "Publish", 2, 2, tkNone, "ATopic:String; APayload:String", "TQvNetworkFactory.OldMqttPublishProc");
  m(c, "Send", 1, 1, tkNone, "APayload:String", "TQvNetworkFactory.OldMqttSendProc");
  c = "TqvRemoteService";
  m(c, "Connect", 0, 0, tkNone, "", "TQvNetworkFactory.RemoteServiceConnectProc");
  m(c, "RemoteExec", 2, 2, tkNone, "qvCommand:String; qvData:String", "TQvNetworkFactory.RemoteServiceRemoteExecProc");
  m(c, "Query", 1, 1, tkString, "ASql:String", "TQvNetworkFactory.RemoteServiceQueryProc");
  m(c, "ExecProc", 2, 2, tkString, "AName:String; AData:String", "TQvNetworkFactory.RemoteServiceExecProcProc");
  m(c, "RefreshSession", 0, 0, tkNone, "", "TQvNetworkFactory.RemoteServiceRefreshSessionProc");
  m(c, "Health", 0, 0, tkString, "", "TQvNetworkFactory.RemoteServiceHealthProc");
  c = "TqvMerkatoServices";
  // Written as a full row because it is a class method: scripts call it on the class, and the
  // result class makes the returned value a TqvMerkatoServices object.
  t.push_back(TMemberRow{c, "Create", false, 0, 0, tkClass, "TqvMerkatoServices", true, "",
                         "TQvNetworkFactory.MerkatoServicesCreateProc", ""});
  m(c, "DoOperation", 1, 1, tkString, "AParams:String", "TQvNetworkFactory.MerkatoServicesDoOperationProc");
  m(c, "DoOperationThread", 3, 3, tkNone, "AParams:String;AOnCompletedProc:String;AOnErrorProc:String",
    "TQvNetworkFactory.MerkatoServicesDoOperationThreadProc");
  c = "TqvOpenAIEngine";
  m(c, "SetToken", 1, 1, tkNone, "AToken:String", "TQvNetworkFactory.OpenAISetTokenProc");
  m(c, "SetTemperature", 1, 1, tkNone, "AValue:Single", "TQvNetworkFactory.OpenAISetTemperatureProc");
  m(c, "SetModel", 1, 1, tkNone, "AValue:String", "TQvNetworkFactory.OpenAISetModelProc");
  m(c, "SendAIMessage", 1, 1, tkNone, "AText:String", "TQvNetworkFactory.OpenAISendAIMessageProc");
  m("TQvProEdit", "SetNextFocus", 1, 1, tkNone, "ANextControl:TObject", "TQvProFactory.ProEditSetNextFocusProc");
  c = "TQVProWebBrowser";
  m(c, "EvaluateJavaScript", 1, 1, tkNone, "AJavaScript:String", "TQvProFactory.ProWebBrowserEvaluateJavaScriptProc");
  m(c, "Navigate", 1, 1, tkNone, "AURL:String", "TQvProFactory.ProWebBrowserNavigateProc");
  m(c, "GoBack", 0, 0, tkNone, "", "TQvProFactory.ProWebBrowserGoBackProc");
  m(c, "GoForward", 0, 0, tkNone, "", "TQvProFactory.ProWebBrowserGoForwardProc");
  m(c, "Reload", 0, 0, tkNone, "", "TQvProFactory.ProWebBrowserReloadProc");
  m(c, "LoadFile", 1, 1, tkNone, "AFileName:String", "TQvProFactory.ProWebBrowserLoadFileProc");
  m(c, "ClearCache", 0, 0, tkNone, "", "TQvProFactory.ProWebBrowserClearCacheProc");
  m(c, "LoadHTML", 1, 1, tkNone, "AHTML:String", "TQvProFactory.ProWebBrowserLoadHTMLProc");
  c = "TQVProComboBox";
  m(c, "AddItem", 2, 2, tkNone, "AText:String; AValue:String", "TQvProFactory.ProComboBoxAddItemProc");
  m(c, "GetValueIndex", 1, 1, tkString, "selectedIndex:Integer", "TQvProFactory.ProComboBoxGetValueIndexProc");
  m(c, "GetItemIndex", 1, 1, tkString, "selectedIndex:Integer", "TQvProFactory.ProComboBoxGetItemIndexProc");
  // Unlike TqvComboBox above, this property has a getter callback of its own, separate from the
  // one for GetItemIndex.
  p(c, "Items", tkString, 1, "TQvProFactory.ProComboBoxItemsGetProc", "");
  m(c, "SetNextFocus", 1, 1, tkNone, "ANextControl:TObject", "TQvProFactory.ProComboBoxSetNextFocusProc");
  m("TQvProRadioGroup", "AddItem", 1, 1, tkNone, "AText:String", "TQvProFactory.ProRadioGroupAddItemProc");
  c = "TQVProGrid";
  m(c, "ConnectDataSet", 1, 1, tkNone, "ADataSet:TDataSet", "TQvProFactory.ProGridConnectDataSetProc");
  m(c, "BeginUpdate", 0, 0, tkNone, "", "TQvProFactory.ProGridBeginUpdateProc");
  m(c, "EndUpdate", 0, 0, tkNone, "", "TQvProFactory.ProGridEndUpdateProc");
  m(c, "ClearSelection", 0, 0, tkNone, "", "TQvProFactory.ProGridClearSelectionProc");
  // Per-cell properties take two indices, per-column and per-row ones take one, and the two counts
  // further down take none.
  p(c, "Cells", tkString, 2, "TQvProFactory.ProGridCellsGetProc", "TQvProFactory.ProGridCellsSetProc");
  p(c, "ColumnWidths", tkFloat, 1, "TQvProFactory.ProGridColumnWidthsGetProc",
    "TQvProFactory.ProGridColumnWidthsSetProc");
  p(c, "RowHeights", tkFloat, 1, "TQvProFactory.ProGridRowHeightsGetProc", "TQvProFactory.ProGridRowHeightsSetProc");
  p(c, "HorzAlignments", tkInteger, 2, "TQvProFactory.ProGridHorzAlignmentsGetProc",
    "TQvProFactory.ProGridHorzAlignmentsSetProc");
  p(c, "VertAlignments", tkInteger, 2, "TQvProFactory.ProGridVertAlignmentsGetProc",
    "TQvProFactory.ProGridVertAlignmentsSetProc");
  p(c, "FontSizes", tkFloat, 2, "TQvProFactory.ProGridFontSizesGetProc", "TQvProFactory.ProGridFontSizesSetProc");
  p(c, "FontStyles", tkVariant, 2, "TQvProFactory.ProGridFontStylesGetProc", "TQvProFactory.ProGridFontStylesSetProc");
  p(c, "FontNames", tkString, 2, "TQvProFactory.ProGridFontNamesGetProc", "TQvProFactory.ProGridFontNamesSetProc");
  p(c, "Colors", tkInteger, 2, "TQvProFactory.ProGridColorsGetProc", "TQvProFactory.ProGridColorsSetProc");
  p(c, "FontColors", tkInteger, 2, "TQvProFactory.ProGridFontColorsGetProc", "TQvProFactory.ProGridFontColorsSetProc");
  p(c, "RowCount", tkInteger, 0, "TQvProFactory.ProGridRowCountGetProc", "TQvProFactory.ProGridRowCountSetProc");
  p(c, "ColumnCount", tkInteger, 0, "TQvProFactory.ProGridColumnCountGetProc",
    "TQvProFactory.ProGridColumnCountSetProc");
  m(c, "AutoSizeColumns", 2, 2, tkNone, "Accurate:Boolean;Padding:Integer", "TQvProFactory.ProGridAutoSizeColumnsProc");
  return t;
}

// ---- callbacks ----

// The bridge's string list callbacks are the ones the native registration put on the script
// class "TStringList" (step 4); the component library reuses them for "TqvStringList".
void AdoptStringListCallbacks(TwsCustomScripter& s, TQvComponentCallbacks& table) {
  TwsClass* list = s.ClassByName(QStringLiteral("TStringList"));
  if (!list) return;
  // Copies the getter and setter of one property into the table under their bridge names. A name
  // that is already present is left alone, so registering a second scripter does not replace the
  // procs adopted from the first.
  auto adoptProp = [&](const char* prop, const char* getter, const char* setter) {
    const TwsProperty* p = list->Properties().PropertyByName(QLatin1String(prop));
    if (!p) return;
    if (!table.Find(QLatin1String(kB) + QLatin1String(getter)).Assigned() && p->Getter().Assigned())
      table.Add(QLatin1String(kB) + QLatin1String(getter), p->Getter());
    // An empty setter name marks a read-only property, as for Count, and is skipped so that the
    // bare prefix never becomes a key.
    if (*setter && !table.Find(QLatin1String(kB) + QLatin1String(setter)).Assigned() && p->Setter().Assigned())
      table.Add(QLatin1String(kB) + QLatin1String(setter), p->Setter());
  };
  // The same rule for methods: adopt when the source has a proc and the name is still free.
  auto adoptMethod = [&](const char* method, const char* callback) {
    const TwsMethod* m = list->Methods().MethodByName(QLatin1String(method));
    if (m && m->Proc().Assigned() && !table.Find(QLatin1String(kB) + QLatin1String(callback)).Assigned())
      table.Add(QLatin1String(kB) + QLatin1String(callback), m->Proc());
  };
  // Each pair links a "TStringList" member to the callback name used by the igStringList rows. For
  // instance, the getter of Strings is stored as "TQuorvelRttiBridge.StringsItemGetProc", which
  // the Strings row of "TqvStringList" then resolves. A name changed on one side has to change on
  // the other.
  adoptProp("Count", "StringsCountGetProc", "");
  adoptProp("Capacity", "StringListCapacityGetProc", "StringListCapacitySetProc");
  adoptProp("Sorted", "StringListSortedGetProc", "StringListSortedSetProc");
  adoptProp("Text", "StringsTextGetProc", "StringsTextSetProc");
  adoptProp("Strings", "StringsItemGetProc", "StringsItemSetProc");
  adoptMethod("Add", "StringsAddProc");
  adoptMethod("Insert", "StringListInsertProc");
  adoptMethod("Delete", "StringsDeleteProc");
  adoptMethod("Clear", "StringsClearProc");
  adoptMethod("IndexOf", "StringsIndexOfProc");
}

void InstallKnownCallbacks(TwsCustomScripter& s) {
  TQvComponentCallbacks& table = TQvComponentCallbacks::Instance();
  // The two file callbacks are added directly and are not among the adopted ones.
  table.Add(QStringLiteral("TQuorvelRttiBridge.StringsSaveToFileProc"),
            QvProc<&TQuorvelRttiBridge::StringsSaveToFileProc>());
  table.Add(QStringLiteral("TQuorvelRttiBridge.StringsLoadFromFileProc"),
            QvProc<&TQuorvelRttiBridge::StringsLoadFromFileProc>());
  // Adoption fills gaps, whereas Add replaces. Anything the two calls below add under the same
  // name therefore takes the place of an adopted proc.
  AdoptStringListCallbacks(s, table);
  QvAddComponentBridgeCallbacks(table);
  QvAddFactoryCallbacks(table);
}

// ---- definition ----

const TwsHostClass* HostClassNamed(const char* name) {
  // An empty name gives null, which DefineMember passes on for members without an object type. A
  // class that is not registered gives null as well.
  if (!*name) return nullptr;
  const TClassInfo* cls = GetClass(QLatin1String(name));
  return cls ? wsHostClassOf(cls) : nullptr;
}

// Attaches one row to an existing class entry, so the class has to be defined first; a row defined
// too early would be dropped without notice.
void DefineMember(TwsCustomScripter& s, const TMemberRow& row) {
  TwsClass* cls = s.ClassByName(QLatin1String(row.ClassName));
  if (!cls) return;  // the class is not in this program
  TQvComponentCallbacks& table = TQvComponentCallbacks::Instance();
  const QString member = QLatin1String(row.Name);
  const TMachineProc proc = table.Resolve(QLatin1String(row.Callback), member);
  if (row.IsProperty) {
    const TMachineProc setter = *row.Setter ? table.Resolve(QLatin1String(row.Setter), member) : TMachineProc();
    // For a property the argument count is the number of indices.
    cls->SetProp(member, row.Kind, proc, setter, HostClassNamed(row.ResultClass), false, row.ArgCount);
  } else {
    cls->DefineMethod(member, row.ArgCount, row.Kind, HostClassNamed(row.ResultClass), proc, row.IsClassMethod,
                      row.Optional, QLatin1String(row.Params));
  }
}

void DefineInlineGroup(TwsCustomScripter& s, TInlineGroup g) {
  for (const TMemberRow& row : InlineGroup(g)) DefineMember(s, row);
}

void DefineFormA(TwsCustomScripter& s, const TClassRow& row) {
  // An unregistered native class is skipped without an error, together with its inline group.
  if (const TClassInfo* cls = GetClass(QLatin1String(row.NativeName))) {
    // With roNone an entry that already exists is kept, whereas form B uses roInclude to extend
    // it. The inline members are added in either case.
    s.DefineClassByRTTI(cls, QString(), kDefaultVisibilityFilter, row.Recursive, roNone);
    DefineInlineGroup(s, row.Group);
  }
}

// The engine compares class names without regard to case, so script names that differ from
// their class's name only in case reach the class's own entry, which ends under the last such
// name the table gives (the vertical scroll box is defined as "TqvVertScrollBox", then as
// "TQvVertScrollBox"). The entry takes that final name on its first definition.
QString FinalScriptName(const TClassRow& row) {
  // Example: for the row "TqvVertScrollBox" the loop also meets "TQvVertScrollBox", which has the
  // same native class and differs in case alone, so both rows yield "TQvVertScrollBox".
  // "TqvLayout" has no such partner and keeps its name.
  const QString name = QLatin1String(row.ScriptName);
  QString last = name;
  // The scan does not stop at the first match, because the last row in table order decides. Moving
  // rows within kFormB can therefore change the name an entry ends up with.
  for (const TClassRow& other : kFormB)
    if (QLatin1String(other.NativeName) == QLatin1String(row.NativeName) &&
        QString::compare(QLatin1String(other.ScriptName), name, Qt::CaseInsensitive) == 0)
      last = QLatin1String(other.ScriptName);
  return last;
}

void DefineFormB(TwsCustomScripter& s, const TClassRow& row) {
  if (const TClassInfo* cls = GetClass(QLatin1String(row.NativeName))) {
    // A second row for the same class finds the entry under the name it already has and extends
    // it.
    s.DefineClassByRTTI(cls, FinalScriptName(row), kDefaultVisibilityFilter, false, roInclude);
    DefineInlineGroup(s, row.Group);
  }
}

} // namespace

void RegisterComponentLibrary(TwsCustomScripter& scripter) {
  InstallKnownCallbacks(scripter);
  // 1. By type information under the classes' own names.
  for (const TClassRow& row : kFormA) DefineFormA(scripter, row);
  // The record gets its entry between the two form A tables; the rows of the second table are run
  // after it.
  scripter.DefineRecordByRTTI(TTypeOf<TKitGridCellRecRange>::Get());
  for (const TClassRow& row : kFormAAfterRecord) DefineFormA(scripter, row);
  // 2. Under script names (with the six inline member groups).
  for (const TClassRow& row : kFormB) DefineFormB(scripter, row);
  // 3. The member table.
  for (const TMemberRow& row : MemberTable()) DefineMember(scripter, row);
  // 4. The form's creation methods.
  RegisterFormFactoryMethods(scripter);
  // 5. The constants.
  QvRegisterComponentConstants(scripter);
}

// Lists native names, since those are what GetClass looks up. A class defined under two script
// names appears twice, as "TQvVertScrollBox" does.
QStringList ComponentLibraryClassNames() {
  QStringList out;
  for (const TClassRow& row : kFormA) out << QLatin1String(row.NativeName);
  for (const TClassRow& row : kFormAAfterRecord) out << QLatin1String(row.NativeName);
  for (const TClassRow& row : kFormB) out << QLatin1String(row.NativeName);
  return out;
}

// Names the classes that registration would pass over. The second test removes repeats, so an
// absent "TQvVertScrollBox" is listed once; an empty result means every class in the tables was
// found.
QStringList MissingComponentLibraryClasses() {
  QStringList out;
  for (const QString& name : ComponentLibraryClassNames())
    if (!GetClass(name) && !out.contains(name)) out << name;
  return out;
}
