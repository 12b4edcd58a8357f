/*
 * Turns script calls into Pro controls and into actions on them. Most creation procs describe a
 * class and its default properties and leave the work to TQvCreation::Run; the status badge walks
 * through the steps itself because two of its defaults depend on an argument. Member procs start
 * from the machine's current object: list view, radio group, combo box and edit are cast to their
 * C++ class, while browser and grid are called by member name. The grid helpers also bring values
 * to a fixed type in both directions, so a script sees the same kind of value whatever the
 * accessor returns.
 */
#include "components/factories/pro_factory.h"

#include "components/factories/creation_protocol.h"
#include "components/factories/member_calls.h"
#include "components/pro/pro_choice.h"
#include "components/pro/pro_combo.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_edit.h"
#include "components/pro/pro_listview.h"
#include "components/pro/pro_settings.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/data/dataset.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/control.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/system_globals.h"

using B = TQuorvelRttiBridge;
using namespace qvfactory;

namespace {

// Fills a creation spec for the common case. The defaults are taken by value and moved on, so
// callers can write them as a literal list; container is passed as true for the panel and the
// vertical scroll box.
TComponent* Create(TwsVirtualMachine* m, const char* method, const char* cls, std::vector<TQvDefault> defaults,
                   bool container = false) {
  TQvCreationSpec spec;
  spec.Method = method;
  spec.ClassName = cls;
  spec.Defaults = std::move(defaults);
  spec.Container = container;
  return TQvCreation::Run(m, spec);
}

// Read each time a button or image is created, so the control gets the path of the app that is
// current at that moment, not the one at program start.
Variant FilesPath() { return Variant(TQvSystemGlobals::CurrentAppFilesPath()); }

} // namespace

// ---- creation methods ----

void TQvProFactory::AddNewProPanelProc(TwsVirtualMachine* m) {
  Create(m, "AddNewProPanel", "TQvProPanel", {{"Height", 30}, {"Align", "Center"}}, true);
}

void TQvProFactory::AddNewProLabelProc(TwsVirtualMachine* m) {
  // QvArgDefault ties a property to a script argument counted from zero. Argument 0 is the parent
  // and 1 the name, so in AddNewProLabel(F, 'L1', 'Hi') the 2 picks 'Hi'.
  Create(m, "AddNewProLabel", "TQvProLabel", {QvArgDefault("Text", 2), {"Align", "Center"}});
}

void TQvProFactory::AddNewProButtonProc(TwsVirtualMachine* m) {
  Create(m, "AddNewProButton", "TQvProButton",
         {QvArgDefault("Text", 2), {"PictureSourcePath", FilesPath()}, {"Height", 30}, {"Align", "Center"}});
}

void TQvProFactory::AddNewProEditProc(TwsVirtualMachine* m) {
  Create(m, "AddNewProEdit", "TQvProEdit", {QvArgDefault("TextPrompt", 2), {"Align", "Center"}});
}

void TQvProFactory::AddNewProSearchEditProc(TwsVirtualMachine* m) {
  // Unlike the plain edit this list has no Align entry, so the alignment is left as the control's
  // own class sets it.
  Create(m, "AddNewProSearchEdit", "TQvProSearchEdit", {QvArgDefault("TextPrompt", 2)});
}

void TQvProFactory::AddNewProDateEditProc(TwsVirtualMachine* m) {
  // A dotted name reaches a property of a nested object, here the control's ProSettings. The
  // settings give the date edit a filled, bordered look; the radio group below uses the opposite
  // values for the same three.
  Create(m, "AddNewProDateEdit", "TQvProDateEdit",
         {{"TextPrompt", ""},
          {"Align", "Center"},
          {"ProSettings.IsTransparent", false},
          {"ProSettings.IsFill", true},
          {"ProSettings.BorderWidth", 1.0}});
}

void TQvProFactory::AddNewProRadioGroupProc(TwsVirtualMachine* m) {
  Create(m, "AddNewProRadioGroup", "TQvProRadioGroup",
         {{"Align", "Top"},
          {"ProSettings.IsTransparent", true},
          {"ProSettings.IsFill", false},
          {"ProSettings.BorderWidth", 0.0}});
}

void TQvProFactory::AddNewProSwitchProc(TwsVirtualMachine* m) {
  Create(m, "AddNewProSwitch", "TQvProSwitch", {{"Align", "Center"}});
}

void TQvProFactory::AddNewProMemoProc(TwsVirtualMachine* m) {
  // The third argument is the memo's text, whatever its hint says.
  Create(m, "AddNewProMemo", "TQVProMemo", {QvArgDefault("Text", 2), {"Height", 30}});
}

void TQvProFactory::AddNewProWebBrowserProc(TwsVirtualMachine* m) {
  // An empty list: size, alignment and look stay as the browser class sets them.
  Create(m, "AddNewProWebBrowser", "TQVProWebBrowser", {});
}

void TQvProFactory::AddNewProListViewDesignerPanelProc(TwsVirtualMachine* m) {
  Create(m, "AddNewProListViewDesignerPanel", "TQvProListViewDesignerPanel", {{"Height", 60}, {"Align", "Top"}});
}

void TQvProFactory::AddNewProListViewProc(TwsVirtualMachine* m) {
  Create(m, "AddNewProListView", "TQvProListView", {{"Width", 200}, {"Height", 300}, {"Align", "Center"}});
}

void TQvProFactory::AddNewProImageProc(TwsVirtualMachine* m) {
  // The spec is filled here rather than through Create because the image also needs the
  // AfterParent hook, which Create has no parameter for.
  TQvCreationSpec spec;
  spec.Method = "AddNewProImage";
  spec.ClassName = "TQvProImage";
  spec.Defaults = {{"Height", 30}, {"Align", "Center"}, {"PictureSourcePath", FilesPath()}};
  // The size set here is the factory's, not the script's.
  spec.AfterParent = [](TComponent* c) {
    // The class was looked up by name, so the hook receives a plain TComponent; if it is not a
    // TQvProImage the reset is skipped.
    if (auto* image = dynamic_cast<TQvProImage*>(c)) image->ResetSizeTracking();
  };
  TQvCreation::Run(m, spec);
}

namespace {

// A background and text colour that belong together, alpha byte first: the leading FF makes the
// colours below fully opaque.
struct TBadgeColours {
  quint32 Background;
  quint32 Font;
};

// Compares without regard to case but does not trim: 'OK' and 'ok' give the same green pair, while
// ' ok', an unknown word or an empty status falls through to the neutral grey pair at the end.
TBadgeColours BadgeColours(const QString& status) {
  if (status.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0) return {0xFFE3F5E9u, 0xFF1E7A3Du};
  if (status.compare(QLatin1String("warn"), Qt::CaseInsensitive) == 0) return {0xFFFFF0D9u, 0xFFB4700Au};
  if (status.compare(QLatin1String("bad"), Qt::CaseInsensitive) == 0) return {0xFFFDE7E7u, 0xFFC62828u};
  return {0xFFF1F4F9u, 0xFF1F2937u};
}

} // namespace

// Runs the creation steps by hand because the status in argument 3 decides two of the defaults.
// The form, parent, class and property checks all come before CreateComponent, so a check that
// raises leaves no label behind on the form.
void TQvProFactory::AddNewProStatusBadgeProc(TwsVirtualMachine* m) {
  constexpr const char* kMethod = "AddNewProStatusBadge";
  TComponent* owner = TQvCreation::FormOwner(m);
  TComponent* parent = TQvCreation::ParentArgument(m, 0);
  const TClassInfo* cls = TQvCreation::RequireClass(kMethod, "TQvProLabel");
  // The status is read before the label is created.
  const TBadgeColours colours = BadgeColours(B::InputString(m, 3));
  // The colours are widened to 64 bits so that they stay positive: 0xFFE3F5E9 is passed as
  // 4293129705, where a signed 32-bit value would be -1837591.
  const std::vector<TQvDefault> defaults{QvArgDefault("Text", 2),
                                         {"Height", 30},
                                         {"Align", "Top"},
                                         {"Margins.Left", 20},
                                         {"Margins.Right", 20},
                                         {"Margins.Top", 2},
                                         {"Margins.Bottom", 14},
                                         {"ProSettings.BackgroundColor", qint64(colours.Background)},
                                         {"ProSettings.IsFill", true},
                                         {"ProSettings.IsTransparent", false},
                                         {"ProSettings.CornerRadius", 15.0},
                                         {"ProSettings.FontHorzAlign", "faCenter"},
                                         {"ProSettings.FontColor", qint64(colours.Font)},
                                         {"ProSettings.FontName", "Segoe UI"},
                                         {"ProSettings.FontSize", 12.5},
                                         {"ProSettings.FontStyle", "[fsBold]"}};
  // Gets the very list that ApplyDefaults uses later, so a property the class lacks is found
  // before the label exists. A default added to the list is covered by both.
  TQvCreation::RequireProperties(kMethod, cls, defaults);
  // The form is the owner and so frees the label; the parent from argument 0 only decides where it
  // is shown.
  TComponent* label = TQvCreation::CreateComponent(cls, owner);
  B::SetComponentName(label, B::InputString(m, 1));
  // The defaults go in before the parent is set, so the label joins the parent's layout with its
  // height, margins and alignment already in place.
  TQvCreation::ApplyDefaults(m, label, defaults);
  TQvCreation::SetParentIfFmx(label, parent);
  // Comes last, so whoever is told of the new label finds it named, configured and placed.
  TQvCreation::ReportAndReturn(m, label);
}

void TQvProFactory::AddNewProSecondaryButtonProc(TwsVirtualMachine* m) {
  // The normal and the selected colours mirror each other: white with blue text and border, then
  // blue with white text. Changing the accent colour means changing the font, border, selected
  // background and selected border entries together. The shadow colour's leading 33 is 51 of 255,
  // about 20 percent opaque. No picture path is set here, unlike the plain Pro button.
  Create(m, "AddNewProSecondaryButton", "TQvProButton",
         {QvArgDefault("Text", 2),
          {"Height", 46},
          {"Align", "Top"},
          {"Margins.Left", 20},
          {"Margins.Right", 20},
          {"Margins.Top", 6},
          {"Margins.Bottom", 6},
          {"ProSettings.BackgroundColor", qint64(0xFFFFFFFFu)},
          {"ProSettings.HoverColor", qint64(0xFFEFF6FFu)},
          {"ProSettings.PressedColor", qint64(0xFFDBEAFEu)},
          {"ProSettings.FontColor", qint64(0xFF4C6FFFu)},
          {"ProSettings.BorderColor", qint64(0xFF4C6FFFu)},
          {"ProSettings.SelectedColor", qint64(0xFF4C6FFFu)},
          {"ProSettings.SelectedHoverColor", qint64(0xFF3F5FF5u)},
          {"ProSettings.SelectedPressedColor", qint64(0xFF344ED4u)},
          {"ProSettings.SelectedFontColor", qint64(0xFFFFFFFFu)},
          {"ProSettings.SelectedBorderColor", qint64(0xFF4C6FFFu)},
          {"ProSettings.BorderWidth", 1.5},
          {"ProSettings.CornerRadius", 12.0},
          {"ProSettings.ShadowEnabled", true},
          {"ProSettings.ShadowColor", qint64(0x330F172Au)},
          {"ProSettings.ShadowOpacity", 0.18},
          {"ProSettings.ShadowSoftness", 0.25},
          {"ProSettings.ShadowDistance", 2.0}});
}

void TQvProFactory::AddNewVertScrollBoxProc(TwsVirtualMachine* m) {
  // Passed as a container like the Pro panel; the other creation procs in this file leave that
  // flag false.
  Create(m, "AddNewVertScrollBox", "TQvVertScrollBox", {{"Align", "Center"}}, true);
}

void TQvProFactory::AddNewProComboBoxProc(TwsVirtualMachine* m) {
  Create(m, "AddNewProComboBox", "TQVProComboBox", {{"Height", 30}});
}

void TQvProFactory::AddNewProGridProc(TwsVirtualMachine* m) {
  // The border colour's setter raises a zero border width to 1.
  Create(m, "AddNewProGrid", "TQVProGrid",
         {{"Width", 200},
          {"Height", 300},
          {"ProSettings.BackgroundColor", qint64(0xFFFFFFFFu)},
          {"ProSettings.IsFill", true},
          {"ProSettings.BorderColor", qint64(0xFFE4E9F2u)},
          {"Align", "Center"}});
}

void TQvProFactory::CreateProSettingsProc(TwsVirtualMachine* m) {
  // Called for its check alone: the result is dropped because the settings object gets no owner.
  TQvCreation::FormOwner(m);
  // Settings objects have no owner: nothing frees them but the project session, which learns
  // of them through the hook.
  TQvCreation::ReportAndReturn(m, new TQvProSettings());
}

// Takes neither name nor parent from the script. The form becomes the owner, so these items are
// freed with it, unlike the settings object above. The class is looked up first, so a missing one
// raises before anything is created.
void TQvProFactory::NewProItemsProc(TwsVirtualMachine* m) {
  TComponent* owner = TQvCreation::FormOwner(m);
  const TClassInfo* cls = TQvCreation::RequireClass("NewProItems", "TQvProItems");
  TComponent* items = TQvCreation::CreateComponent(cls, owner);
  TQvCreation::ReportAndReturn(m, items);
}

// ---- list view, radio group, combo box, edit ----

void TQvProFactory::ProListViewAddItemProc(TwsVirtualMachine* m) {
  // A cast of nil or of another class gives null and the call does nothing. The colour is
  // optional: with three arguments it is 0. A script integer is signed, so the cast to quint32
  // restores the bit pattern: -1837591 becomes 0xFFE3F5E9.
  if (auto* list = dynamic_cast<TQvProListView*>(B::CurrentTObject(m)))
    list->AddLightItem(B::InputString(m, 0), B::InputString(m, 1), B::InputString(m, 2),
                       TAlphaColor(quint32(ArgCount(m) > 3 ? m->GetInputArgAsInteger(3) : 0)));
}

void TQvProFactory::ProListViewClearProc(TwsVirtualMachine* m) {
  if (auto* list = dynamic_cast<TQvProListView*>(B::CurrentTObject(m))) list->ClearList();
}

void TQvProFactory::ProRadioGroupAddItemProc(TwsVirtualMachine* m) {
  if (auto* group = dynamic_cast<TQvProRadioGroup*>(B::CurrentTObject(m))) group->AddItem(B::InputString(m, 0));
}

void TQvProFactory::ProComboBoxAddItemProc(TwsVirtualMachine* m) {
  if (auto* combo = dynamic_cast<TQVProComboBox*>(B::CurrentTObject(m)))
    combo->AddItem(B::InputString(m, 0), B::InputString(m, 1));
}

namespace {
// A method's argument 0; a property getter's index 0 (one callback serves both).
qint32 IndexArg(TwsVirtualMachine* m) {
  // A method call such as GetItemIndex(2) has an argument and yields 2 here; reading Items[2] has
  // none, so the 2 comes from the getter's index below. The argument count is what tells the two
  // forms apart. With no index at all the result is -1, which the combo box lookups receive like
  // any other index.
  if (ArgCount(m) > 0) return m->GetInputArgAsInteger(0);
  const Variant index = GetterIndex(m, 0);
  return VarIsEmpty(index) || VarIsNull(index) ? -1 : VarToInt(index);
}
} // namespace

void TQvProFactory::ProComboBoxGetValueIndexProc(TwsVirtualMachine* m) {
  auto* combo = dynamic_cast<TQVProComboBox*>(B::CurrentTObject(m));
  // On an object that is not a combo box the script still gets a string, an empty one, rather than
  // an unset value.
  m->ReturnOutputArg(Variant(combo ? combo->ValueByIndex(IndexArg(m)) : QString()));
}

void TQvProFactory::ProComboBoxGetItemIndexProc(TwsVirtualMachine* m) {
  auto* combo = dynamic_cast<TQVProComboBox*>(B::CurrentTObject(m));
  m->ReturnOutputArg(Variant(combo ? combo->ItemByIndex(IndexArg(m)) : QString()));
}

// The Items property and the GetItemIndex method share one implementation; IndexArg sorts out
// where the index comes from.
void TQvProFactory::ProComboBoxItemsGetProc(TwsVirtualMachine* m) { ProComboBoxGetItemIndexProc(m); }

// Both ends must fit: the current object a combo box, argument 0 a control. If argument 0 is nil
// or something else the call is ignored and an earlier choice stays, so nil does not clear it.
void TQvProFactory::ProComboBoxSetNextFocusProc(TwsVirtualMachine* m) {
  auto* combo = dynamic_cast<TQVProComboBox*>(B::CurrentTObject(m));
  auto* next = dynamic_cast<TControl*>(B::InputObject(m, 0));
  if (combo && next) combo->SetNextFocus(next);
}

// Follows the same rule as the combo box version: a nil or unsuitable target leaves the edit's
// present choice alone.
void TQvProFactory::ProEditSetNextFocusProc(TwsVirtualMachine* m) {
  auto* edit = dynamic_cast<TQvProEdit*>(B::CurrentTObject(m));
  auto* next = dynamic_cast<TControl*>(B::InputObject(m, 0));
  if (edit && next) edit->SetNextFocus(next);
}

// ---- web browser (its methods are reached by name) ----

namespace {

constexpr const char* kBrowser = "TQVProWebBrowser";

// Calls a browser method by its name, with argument 0 as a string when withText is set:
// Navigate('x') passes 'x', GoBack passes nothing. The names are plain strings, so the compiler
// does not notice a misspelt one; it shows up when a script makes the call. Does nothing when the
// current object is no browser.
void BrowserCall(TwsVirtualMachine* m, const char* member, bool withText) {
  TObject* browser = CurrentOf(m, kBrowser);
  if (!browser) return;
  if (withText)
    CallByName(browser, member, kBrowser, member, {Variant(B::InputString(m, 0))});
  else
    CallByName(browser, member, kBrowser, member);
}

} // namespace

void TQvProFactory::ProWebBrowserEvaluateJavaScriptProc(TwsVirtualMachine* m) { BrowserCall(m, "EvaluateJavaScript", true); }
void TQvProFactory::ProWebBrowserNavigateProc(TwsVirtualMachine* m) { BrowserCall(m, "Navigate", true); }
void TQvProFactory::ProWebBrowserGoBackProc(TwsVirtualMachine* m) { BrowserCall(m, "GoBack", false); }
void TQvProFactory::ProWebBrowserGoForwardProc(TwsVirtualMachine* m) { BrowserCall(m, "GoForward", false); }
void TQvProFactory::ProWebBrowserReloadProc(TwsVirtualMachine* m) { BrowserCall(m, "Reload", false); }
void TQvProFactory::ProWebBrowserLoadFileProc(TwsVirtualMachine* m) { BrowserCall(m, "LoadFile", true); }
void TQvProFactory::ProWebBrowserClearCacheProc(TwsVirtualMachine* m) { BrowserCall(m, "ClearCache", false); }
void TQvProFactory::ProWebBrowserLoadHTMLProc(TwsVirtualMachine* m) { BrowserCall(m, "LoadHTML", true); }

// ---- grid (its accessors are reached by name) ----

namespace {

constexpr const char* kGrid = "TQVProGrid";

// Takes two names: member is what the script writes, method is the grid's own accessor. The two
// can differ, as with Cells, which is read through GetCell.
Variant GridCall(TObject* grid, const char* member, const char* method, std::initializer_list<TCallArg> args = {}) {
  return CallByName(grid, member, kGrid, method, args);
}

// A getter with `indices` index arguments: the accessor's result, through `convert`.
template <class Convert>
void GridGet(TwsVirtualMachine* m, const char* member, const char* method, int indices, Convert convert) {
  // Without a grid the script gets an empty value and convert is not run, so even a string or
  // number getter returns an empty variant here.
  TObject* grid = CurrentOf(m, kGrid);
  if (!grid) {
    m->ReturnOutputArg(Variant());
    return;
  }
  // Index arguments go to the accessor in script order: Cells[3, 5] becomes GetCell(3, 5). A count
  // other than 2 takes the branch with a single index, so a getter with three indexes would need a
  // new branch.
  Variant r = indices == 2 ? GridCall(grid, member, method, {GetterIndex(m, 0), GetterIndex(m, 1)})
                           : GridCall(grid, member, method, {GetterIndex(m, 0)});
  m->ReturnOutputArg(convert(r));
}

// The value follows the indexes: Cells[3, 5] := 'x' becomes SetCell(3, 5, 'x'). Callers convert
// the value to the type the accessor expects before passing it in; this function hands it on
// unchanged. Without a grid the assignment is dropped.
void GridSet(TwsVirtualMachine* m, const char* member, const char* method, int indices, const Variant& value) {
  TObject* grid = CurrentOf(m, kGrid);
  if (!grid) return;
  if (indices == 2)
    GridCall(grid, member, method, {SetterIndex(m, 0), SetterIndex(m, 1), value});
  else
    GridCall(grid, member, method, {SetterIndex(m, 0), value});
}

Variant AsString(const Variant& v) { return Variant(VarToStr(v)); }
// An empty result counts as zero, so a script can go on calculating with it.
Variant AsFloat(const Variant& v) { return Variant(VarIsEmpty(v) ? 0.0 : VarToDouble(v)); }
// Goes through 64 bits before it is cut to 32, so a colour above the signed range still fits:
// 4293129705 becomes -1837591, the same bits as 0xFFE3F5E9.
Variant AsInt(const Variant& v) { return Variant(qint32(VarIsEmpty(v) ? 0 : VarToInt64(v))); }
// Font styles reach the script as an integer mask, with an empty result read as 0, the mask with
// no style set.
Variant AsStyleMask(const Variant& v) { return Variant(qint32(VarIsEmpty(v) ? 0 : VarToInt64(v))); }

} // namespace

// Connects only when argument 0 is a TDataSet. Passing nil is ignored, so this call does not
// detach a dataset that is already connected.
void TQvProFactory::ProGridConnectDataSetProc(TwsVirtualMachine* m) {
  TObject* grid = CurrentOf(m, kGrid);
  auto* dataset = dynamic_cast<TDataSet*>(B::InputObject(m, 0));
  if (grid && dataset) GridCall(grid, "ConnectDataSet", "ConnectDataSet", {static_cast<TObject*>(dataset)});
}

void TQvProFactory::ProGridBeginUpdateProc(TwsVirtualMachine* m) {
  // The script's BeginUpdate is GridBeginUpdate on the grid; EndUpdate and ClearSelection carry
  // the same prefix.
  if (TObject* grid = CurrentOf(m, kGrid)) GridCall(grid, "BeginUpdate", "GridBeginUpdate");
}
void TQvProFactory::ProGridEndUpdateProc(TwsVirtualMachine* m) {
  if (TObject* grid = CurrentOf(m, kGrid)) GridCall(grid, "EndUpdate", "GridEndUpdate");
}
void TQvProFactory::ProGridClearSelectionProc(TwsVirtualMachine* m) {
  if (TObject* grid = CurrentOf(m, kGrid)) GridCall(grid, "ClearSelection", "GridClearSelection");
}

void TQvProFactory::ProGridAutoSizeColumnsProc(TwsVirtualMachine* m) {
  TObject* grid = CurrentOf(m, kGrid);
  if (!grid) return;
  // Both arguments are optional, yet the grid receives two values each time: no arguments give
  // (true, 5), (False) gives (false, 5) and (False, 8) gives (false, 8).
  const bool accurate = ArgCount(m) == 0 ? true : m->GetInputArgAsBoolean(0);
  const qint32 padding = ArgCount(m) >= 2 ? m->GetInputArgAsInteger(1) : 5;
  GridCall(grid, "AutoSizeColumns", "AutoSizeColumns", {Variant(accurate), Variant(padding)});
}

void TQvProFactory::ProGridCellsGetProc(TwsVirtualMachine* m) { GridGet(m, "Cells", "GetCell", 2, AsString); }
void TQvProFactory::ProGridCellsSetProc(TwsVirtualMachine* m) {
  // The value is turned into text first, so assigning the number 42 to a cell stores '42'.
  GridSet(m, "Cells", "SetCell", 2, Variant(VarToStr(SetterValue(m))));
}
void TQvProFactory::ProGridColumnWidthsGetProc(TwsVirtualMachine* m) {
  GridGet(m, "ColumnWidths", "GetColumnWidth", 1, AsFloat);
}
void TQvProFactory::ProGridColumnWidthsSetProc(TwsVirtualMachine* m) {
  // Narrowed to single precision: 60.5 stays exact, while 0.1 becomes about 0.1000000015. Row
  // heights and font sizes are handled alike.
  GridSet(m, "ColumnWidths", "SetColumnWidth", 1, Variant(float(VarToDouble(SetterValue(m)))));
}
void TQvProFactory::ProGridRowHeightsGetProc(TwsVirtualMachine* m) { GridGet(m, "RowHeights", "GetRowHeights", 1, AsFloat); }
void TQvProFactory::ProGridRowHeightsSetProc(TwsVirtualMachine* m) {
  GridSet(m, "RowHeights", "SetRowHeights", 1, Variant(float(VarToDouble(SetterValue(m)))));
}
void TQvProFactory::ProGridHorzAlignmentsGetProc(TwsVirtualMachine* m) {
  GridGet(m, "HorzAlignments", "GetHorzAlignments", 2, AsInt);
}
void TQvProFactory::ProGridHorzAlignmentsSetProc(TwsVirtualMachine* m) {
  // Alignments travel as 32-bit integers in both directions, for horizontal and vertical alike.
  GridSet(m, "HorzAlignments", "SetHorzAlignments", 2, Variant(qint32(VarToInt64(SetterValue(m)))));
}
void TQvProFactory::ProGridVertAlignmentsGetProc(TwsVirtualMachine* m) {
  GridGet(m, "VertAlignments", "GetVertAlignments", 2, AsInt);
}
void TQvProFactory::ProGridVertAlignmentsSetProc(TwsVirtualMachine* m) {
  GridSet(m, "VertAlignments", "SetVertAlignments", 2, Variant(qint32(VarToInt64(SetterValue(m)))));
}
void TQvProFactory::ProGridFontSizesGetProc(TwsVirtualMachine* m) { GridGet(m, "FontSizes", "GetFontSizes", 2, AsFloat); }
void TQvProFactory::ProGridFontSizesSetProc(TwsVirtualMachine* m) {
  GridSet(m, "FontSizes", "SetFontSizes", 2, Variant(float(VarToDouble(SetterValue(m)))));
}
void TQvProFactory::ProGridFontStylesGetProc(TwsVirtualMachine* m) {
  GridGet(m, "FontStyles", "GetFontStylesAt", 2, AsStyleMask);
}
void TQvProFactory::ProGridFontStylesSetProc(TwsVirtualMachine* m) {
  // Whatever form the script assigned is first read as a set of styles and then written as a mask,
  // the form the getter returns.
  GridSet(m, "FontStyles", "SetFontStylesAt", 2, Variant(qint32(FontStylesToInt(FontStylesFromVariant(SetterValue(m))))));
}
void TQvProFactory::ProGridFontNamesGetProc(TwsVirtualMachine* m) { GridGet(m, "FontNames", "GetFontNames", 2, AsString); }
void TQvProFactory::ProGridFontNamesSetProc(TwsVirtualMachine* m) {
  GridSet(m, "FontNames", "SetFontNames", 2, Variant(VarToStr(SetterValue(m))));
}
// The script sees a signed number: an opaque colour has its top bit set and so reads as negative.
void TQvProFactory::ProGridColorsGetProc(TwsVirtualMachine* m) { GridGet(m, "Colors", "GetCellColor", 2, AsInt); }
void TQvProFactory::ProGridColorsSetProc(TwsVirtualMachine* m) {
  // Undoes the getter's sign: -1837591 is cut to 32 unsigned bits and widened to 4293129705, so
  // Colors[1, 2] := Colors[3, 4] keeps the colour intact. Without the quint32 step the minus sign
  // would be carried into the 64-bit value.
  GridSet(m, "Colors", "SetCellColor", 2, Variant(qint64(quint32(VarToInt64(SetterValue(m))))));
}
void TQvProFactory::ProGridFontColorsGetProc(TwsVirtualMachine* m) {
  GridGet(m, "FontColors", "GetCellFontColor", 2, AsInt);
}
void TQvProFactory::ProGridFontColorsSetProc(TwsVirtualMachine* m) {
  GridSet(m, "FontColors", "SetCellFontColor", 2, Variant(qint64(quint32(VarToInt64(SetterValue(m))))));
}

namespace {

// Row and column counts are properties of the grid, not accessor methods, so they are read through
// type information instead of GridCall. On another object the result is 0, where GridGet returns
// an empty value.
void GridCountGet(TwsVirtualMachine* m, const char* member, const char* property) {
  TObject* grid = CurrentOf(m, kGrid);
  if (!grid) return m->ReturnOutputArg(Variant(qint32(0)));
  // Looked up before the read so that a grid class without the property gives the usual "not
  // available" error, which names the script member.
  if (!grid->ClassType()->FindProperty(QLatin1String(property))) TQvCreation::RaiseNotAvailable(member, QLatin1String(kGrid));
  m->ReturnOutputArg(Variant(qint32(VarToInt64(GetPropValue(grid, QLatin1String(property))))));
}

// Keeps the getter's order: no grid means nothing happens, a missing property raises, and only
// then is the value read from the script, cut to 32 bits and written.
void GridCountSet(TwsVirtualMachine* m, const char* member, const char* property) {
  TObject* grid = CurrentOf(m, kGrid);
  if (!grid) return;
  if (!grid->ClassType()->FindProperty(QLatin1String(property))) TQvCreation::RaiseNotAvailable(member, QLatin1String(kGrid));
  SetPropValue(grid, QLatin1String(property), Variant(qint32(VarToInt64(SetterValue(m)))));
}

} // namespace

void TQvProFactory::ProGridRowCountGetProc(TwsVirtualMachine* m) { GridCountGet(m, "RowCount", "RowCount"); }
void TQvProFactory::ProGridRowCountSetProc(TwsVirtualMachine* m) { GridCountSet(m, "RowCount", "RowCount"); }
void TQvProFactory::ProGridColumnCountGetProc(TwsVirtualMachine* m) { GridCountGet(m, "ColumnCount", "ColumnCount"); }
void TQvProFactory::ProGridColumnCountSetProc(TwsVirtualMachine* m) { GridCountSet(m, "ColumnCount", "ColumnCount"); }
