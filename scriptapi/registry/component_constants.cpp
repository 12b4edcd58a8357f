/*
 * Builds the table of script constants once and copies it into a scripter's system library.
 * MakeTable appends the groups through Range, for consecutive values, and Values, for explicit
 * ones, and their order becomes the registration order. The compile-time checks in front pin the
 * platform ordinals that the table repeats as plain numbers, so a changed enumeration stops the
 * build. QvComponentConstants keeps the finished table for the life of the process, and
 * QvRegisterComponentConstants walks it for each scripter it is given.
 */
#include "scriptapi/registry/component_constants.h"

#include "components/pro/pro_settings.h"
#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/graphics/cursor.h"
#include "platform/ui/graphics/font.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

#include <initializer_list>

// The groups that mirror a platform enumeration carry its ordinals: a change of the platform
// type must show up here, not as a wrong value in a script.
static_assert(int(TAlignLayout::FitRight) == 31, "TAlignLayout has 32 members");
// The al names below carry these numbers as literals. The ordinals are not contiguous here, for
// example Top is 1 and Left is 5, so the names in use are checked one by one.
static_assert(int(TAlignLayout::Top) == 1 && int(TAlignLayout::Left) == 5 && int(TAlignLayout::Right) == 9 &&
              int(TAlignLayout::Bottom) == 13 && int(TAlignLayout::MostTop) == 17 &&
              int(TAlignLayout::MostBottom) == 18 && int(TAlignLayout::MostLeft) == 19 &&
              int(TAlignLayout::MostRight) == 20 && int(TAlignLayout::Client) == 21 &&
              int(TAlignLayout::Contents) == 22 && int(TAlignLayout::Center) == 23 &&
              int(TAlignLayout::VertCenter) == 24 && int(TAlignLayout::HorzCenter) == 25 &&
              int(TAlignLayout::Horizontal) == 26 && int(TAlignLayout::Vertical) == 27 &&
              int(TAlignLayout::Scale) == 28 && int(TAlignLayout::Fit) == 29 && int(TAlignLayout::FitLeft) == 30);
// Pins the ak group, whose order is left, top, right, bottom; the sd group below uses another one.
static_assert(akLeft == 0 && akTop == 1 && akRight == 2 && akBottom == 3);
static_assert(fsBold == 0 && fsItalic == 1 && fsUnderline == 2 && fsStrikeOut == 3);
// Pins the values of the fbk names.
static_assert(int(TBrushKind::None) == 0 && int(TBrushKind::Solid) == 1 && int(TBrushKind::Gradient) == 2 &&
              int(TBrushKind::Bitmap) == 3 && int(TBrushKind::Resource) == 4);
// Pins the values of the fbwm names.
static_assert(int(TWrapMode::Tile) == 0 && int(TWrapMode::TileOriginal) == 1 && int(TWrapMode::TileStretch) == 2);
// Pins the values of the wm names, which start with the original size and not with tiling as the
// brush modes do.
static_assert(int(TImageWrapMode::Original) == 0 && int(TImageWrapMode::Fit) == 1 &&
              int(TImageWrapMode::Stretch) == 2 && int(TImageWrapMode::Tile) == 3 &&
              int(TImageWrapMode::Center) == 4 && int(TImageWrapMode::Place) == 5);
// Pins the values of the fbs names.
static_assert(int(TFmxFormBorderStyle::None) == 0 && int(TFmxFormBorderStyle::Single) == 1 &&
              int(TFmxFormBorderStyle::Sizeable) == 2 && int(TFmxFormBorderStyle::ToolWindow) == 3 &&
              int(TFmxFormBorderStyle::SizeToolWin) == 4);
// Pins the values of the fws names.
static_assert(wsNormal == 0 && wsMinimized == 1 && wsMaximized == 2);
// Pins the values of the fp names.
static_assert(poDesigned == 0 && poDefault == 1 && poDefaultPosOnly == 2 && poDefaultSizeOnly == 3 &&
              poScreenCenter == 4 && poDesktopCenter == 5 && poMainFormCenter == 6 && poOwnerFormCenter == 7);
// The table takes the cursors from the platform symbols, so this check guards the numbers scripts
// see, not a copied literal.
static_assert(crHandPoint == -21 && crHourGlass == -11 && crNo == -18 && crSQLWait == -17 && crAppStart == -19);
static_assert(faLeading == 0 && faCenter == 1 && faTrailing == 2);

namespace {

using TList = std::vector<TQvComponentConstant>;

// Consecutive values from `first`.
void Range(TList& out, int first, std::initializer_list<const char*> names) {
  // The counter is a by-value parameter that advances after each name: starting at 1,
  // "ardHorizontal" gets 1 and "ardVertical" gets 2.
  for (const char* n : names) out.push_back({QLatin1String(n), first++});
}

// For groups with gaps, negative values or an order that differs from the numbers.
void Values(TList& out, std::initializer_list<std::pair<const char*, int>> items) {
  for (const auto& [n, v] : items) out.push_back({QLatin1String(n), v});
}

// A name inserted in the middle of a Range shifts every later value of that group, so new names
// belong at its end unless the enumeration itself changed. Prefixes do not identify a group: ta,
// ss, lo, fm and cr each serve more than one.
TList MakeTable() {
  TList t;
  // This is a capacity hint that avoids regrowth while filling; the table's contents do not depend
  // on it.
  t.reserve(304);
  Range(t, 0, {"lvList", "lvIcon", "lvWaterFall"});
  // The pairs follow neither numeric nor alphabetical order, so each value has to be compared with
  // the checks above and not with its neighbour.
  Values(t, {{"alNone", 0},       {"alTop", 1},         {"alLeft", 5},         {"alRight", 9},
             {"alBottom", 13},    {"alClient", 21},     {"alCenter", 23},      {"alContents", 22},
             {"alMostTop", 17},   {"alMostBottom", 18}, {"alMostLeft", 19},    {"alMostRight", 20},
             {"alVertCenter", 24}, {"alHorzCenter", 25}, {"alHorizontal", 26}, {"alVertical", 27},
             {"alScale", 28},     {"alFit", 29},        {"alFitLeft", 30},     {"alFitRight", 31}});
  Range(t, 0, {"taString", "taText", "taNone", "taFloat", "taInteger", "taDate", "taTime", "taShortTime", "taImage",
               "taForFloat"});
  // Counting starts at 1 here, so 0 stands for neither direction.
  Range(t, 1, {"ardHorizontal", "ardVertical"});
  Range(t, 0, {"palLeading", "palCenter", "palTrailing"});
  Range(t, 0, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  // The position in this list is the event's number, from tbeOnClick at 0 to
  // tbeOnWebBrowserDidFinishLoad at 41.
  Range(t, 0,
        {"tbeOnClick", "tbeOnEnter", "tbeOnExit", "tbeOnItemClick", "tbeOnChange", "tbeOnChangeTracking",
         "tbeOnGetQRCode", "tbeOnTimer", "tbeOnFormResize", "tbeOnFormActivate", "tbeOnFormClose",
         "tbeOnFormCloseQuery", "tbeOnFormDeactivate", "tbeOnFormHide", "tbeOnFormShow", "tbeOnFormKeyDown",
         "tbeOnFormKeyUp", "tbeOnFormBackground", "tbeOnFormTerminate", "tbeOnMotionSensorChoosing",
         "tbeOnMotionSensorStateChanged", "tbeOnMQTTStatusChanged", "tbeOnMQTTPublishReceived",
         "tbeOnVirtualKeyboardShown", "tbeOnVirtualKeyboardHidden", "tbeOnGridCellClick", "tbeOnGesture",
         "tbeOnMouseDown", "tbeOnMouseMove", "tbeOnMouseUp", "tbeOnProGridCellClick", "tbeOnProGridCellDblClick",
         "tbeOnMQTTClientConnected", "tbeOnMQTTClientDisconnected", "tbeOnMQTTClientMessage",
         "tbeOnProWebBrowserBeforeNavigate", "tbeOnProWebBrowserNavigateComplete", "tbeOnTap", "tbeOnKeyUp",
         "tbeOnKeyDown", "tbeOnFormCreate", "tbeOnWebBrowserDidFinishLoad"});
  // Set apart from the run above, which leaves 42 to 99 unused.
  Values(t, {{"tbeOnSwitch", 100}});
  Range(t, 0, {"qvGNone", "qvGVertical", "qvGHorizontal", "qvGCross"});
  Range(t, 0, {"qvCaption", "qvText", "qvText1", "qvText2", "qvText3", "qvText4", "qvText5", "qvText6", "qvImage1",
               "qvImage2", "qvRecord_GUID"});
  Range(t, 0, {"qvHorizontal", "qvVertical"});
  Range(t, 0, {"akLeft", "akTop", "akRight", "akBottom"});
  Range(t, 0, {"qvCLine", "qvCBar", "qvCPie", "qvCSizedPie"});
  // Right comes before left here: qvRight is 0 and qvLeft is 1.
  Range(t, 0, {"qvRight", "qvLeft"});
  Range(t, 0, {"qvTypeDefault", "qvTypeFirst", "qvTypeSecond"});
  Range(t, 0, {"ftNone", "ftItems", "ftProducts", "ftCustomers", "ftTasks", "ftEmployees", "ftThreads", "ftTypes",
               "ftMembers", "ftGroups", "ftMasters", "ftActivities", "ftThreadDetails", "ftBaseCustoms",
               "ftThreadsView", "ftPollaros"});
  Range(t, 0, {"fdtNone", "fdtSingle", "fdtBasket", "fdtGuide", "fdtBasketPopup", "fdtBasketCheckList",
               "fdtBasketWithMaster"});
  Range(t, 0, {"loDefault", "loProListView", "loAlListView", "loTmListView"});
  Range(t, 0, {"froReadOnly", "froAddNew", "froAddNewDetail", "froUpdate"});
  Range(t, 0, {"ffoNoFilter", "ffoDoFilter", "ffoDoFilterWithEmpty"});
  Range(t, 0, {"igZoom", "igPan", "igRotate", "igTwoFingerTap", "igPressAndTap", "igLongTap"});
  Range(t, 0, {"ssFamily", "ssSize", "ssStyle", "ssFontColor"});
  Range(t, 0, {"ostTilt", "ostHeading"});
  Range(t, 0, {"fbkNone", "fbkSolid", "fbkGradient", "fbkBitmap", "fbkResource"});
  Range(t, 0, {"fbwmTile", "fbwmTileOriginal", "fbwmTileStretch"});
  // The order is top, left, bottom, right, so sdTop is 0 while akTop is 1; the two groups are not
  // interchangeable.
  Range(t, 0, {"sdTop", "sdLeft", "sdBottom", "sdRight"});
  Range(t, 0, {"fbsNone", "fbsSingle", "fbsSizeable", "fbsToolWindow", "fbsSizeToolWin"});
  Range(t, 0, {"fwsNormal", "fwsMinimized", "fwsMaximized"});
  Range(t, 0, {"fpDesigned", "fpDefault", "fpDefaultPosOnly", "fpDefaultSizeOnly", "fpScreenCenter",
               "fpDesktopCenter", "fpMainFormCenter", "fpOwnerFormCenter"});
  Range(t, 0, {"vktDefault", "vktNumsAndPunctuation", "vktNumberPad", "vktPhonePad", "vktAlphabet", "vktURL",
               "vktNamePhonePad", "vktEmailAddress", "vktDecimalNumberPad"});
  Range(t, 0, {"smNone", "smSingleCell", "smSingleRow", "smSingleColumn"});
  // The Pro components' order (leading, centre, trailing), not the platform text alignment's.
  Range(t, 0, {"taLeading", "taCenter", "taTrailing"});
  // These are ordinals, not bit masks: combining ssAlt (1) and ssCtrl (2) with "or" gives 3, which
  // is ssLeft.
  Range(t, 0, {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble", "ssTouch", "ssPen",
               "ssCommand", "ssHorizontal"});
  Range(t, 0, {"wmOriginal", "wmFit", "wmStretch", "wmTile", "wmCenter", "wmPlace"});
  Range(t, 0, {"loCaseInsensitive", "loPartialKey"});
  Range(t, 0, {"rfReplaceAll", "rfIgnoreCase"});
  Values(t, {{"crAllCorners", 0}});
  // The access modes use the lowest bits and the sharing modes bits of their own, so one of each
  // can be combined: fmOpenReadWrite (2) with fmShareDenyNone (64) gives 66. fmCreate has all
  // sixteen low bits set, so adding any of the others to it changes nothing.
  Values(t, {{"fmOpenRead", 0},
             {"fmOpenWrite", 1},
             {"fmOpenReadWrite", 2},
             {"fmExclusive", 4},
             {"fmShareExclusive", 16},
             {"fmShareDenyWrite", 32},
             {"fmShareDenyNone", 64},
             {"fmCreate", 65535}});
  // Plain ordinals that overlap with the open modes above: fmInput is 1, as is fmOpenWrite.
  Range(t, 0, {"fmClosed", "fmInput", "fmOutput", "fmInOut"});
  Values(t, {{"kl128", 128}, {"kl192", 192}, {"kl256", 256}});
  // The last value breaks the sequence, 16 where 4 would follow, so the group cannot be a Range.
  Values(t, {{"atECB", 0}, {"atCBC", 1}, {"atOFB", 2}, {"atCTR", 3}, {"atCFB", 16}});
  Range(t, 0, {"rand", "userdefined"});
  Range(t, 0, {"PKCS7", "nopadding", "None", "ISO10126"});
  Range(t, 0, {"base64", "hexa", "base64url", "base32", "raw"});
  Range(t, 0, {"noUni", "yesUni"});
  Range(t, 0, {"tsha", "txof"});
  Range(t, 0, {"SSL2", "SSL3", "TLS1", "TLS11", "TLS12", "TLS13"});
  Range(t, 0, {"weNone", "weIEOnly", "weEdgeOnly", "weEdgeIfAvailable"});
  // crTopLeft is 0, the same value as crAllCorners above, so the number alone does not tell the
  // two apart.
  Range(t, 0, {"crTopLeft", "crTopRight", "crBottomLeft", "crBottomRight"});
  // Cursor numbers are negative, which keeps them apart from the corner names with the same
  // prefix.
  Values(t, {{"crHandPoint", crHandPoint},
             {"crHourGlass", crHourGlass},
             {"crNo", crNo},
             {"crSQLWait", crSQLWait},
             {"crAppStart", crAppStart}});
  Range(t, 0, {"tsmAutoSize", "tsmFixedSize", "tsmFixedSizeAutoShrink", "tsmAutoTabSize"});
  // The values run left, top, bottom, right; a Range over the names as listed would give tlpRight
  // 1 instead of 3.
  Values(t, {{"tlpLeft", 0}, {"tlpRight", 3}, {"tlpTop", 1}, {"tlpBottom", 2}});
  Range(t, 0, {"tlmNone", "tlmEnabled", "tlmEnabledActiveTab"});
  Range(t, 0, {"pkCookie", "pkGETorPOST", "pkURLSEGMENT", "pkHTTPHEADER", "pkREQUESTBODY", "pkFILE", "pkQUERY"});
  Range(t, 0, {"rmPOST", "rmPUT", "rmGET", "rmDELETE", "rmPATCH"});
  return t;
}

} // namespace

const std::vector<TQvComponentConstant>& QvComponentConstants() {
  // The first call builds the table, and C++ guarantees that this happens once even with
  // concurrent callers. The returned reference stays valid until the process ends.
  static const TList table = MakeTable();
  return table;
}

void QvRegisterComponentConstants(TwsCustomScripter& scripter) {
  // A scripter may have no system library; its constants then go to the scripter itself.
  TwsClass* system = scripter.SystemLibrary();
  for (const TQvComponentConstant& c : QvComponentConstants()) {
    if (system) system->AddConstant(c.Name, Variant(qint32(c.Value)));
    else scripter.AddConstant(c.Name, Variant(qint32(c.Value)));
  }
}
