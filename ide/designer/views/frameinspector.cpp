/*
 * Shows one design object's properties and events in two grids and writes edits back to the object
 * and its document. ShowObject sets the target, document and object name, then rebuilds both grids
 * from type information. ApplyPropertyValue passes a cell's text through ApplyNamed into the
 * object, while BindEventHandler stores handler names in the document's event bindings, not on the
 * object. FireBeforeEdit precedes a change and NotifyChanged follows it. The target is held by
 * weak reference, so methods fetch it and test for null, and FUpdating marks rebuilds, during
 * which the edit paths return at once.
 */
#include "ide/designer/views/frameinspector.h"

#include "ide/designer/views/viewevents.h"
#include "ide/model/applib.h"
#include "ide/model/designtext.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitgridoptions.h"
#include "platform/kit/kittabs.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/colorctrls.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/graphics/font.h"
#include "platform/ui/shapes.h"

#include <cmath>

using namespace InspectorText;

namespace {

// Form sizes the designer accepts.
constexpr int kMinFormWidth = 120, kMinFormHeight = 80, kMaxFormSide = 10000;

bool SameText(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The kinds that fit in one line of text. Class and method properties take their own paths in the
// list builders; a kind that is none of these gets no row.
bool IsSimpleKind(TTypeKind k) {
  switch (k) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkFloat:
    case TTypeKind::tkString:
    case TTypeKind::tkSet:
    case TTypeKind::tkWChar:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkVariant:
    case TTypeKind::tkInt64:
    case TTypeKind::tkUString: return true;
    default: return false;
  }
}

// Gives null for a null property, another kind, an unreadable property or a getter that throws, so
// callers can pass the result of FindProperty straight in and one bad getter does not stop the
// whole list.
TObject* ClassValue(const TObject* AObj, const TPropertyInfo* p) {
  if (!p || p->Kind() != TTypeKind::tkClass || !p->IsReadable()) return nullptr;
  try {
    return p->GetValue(AObj).AsObject();
  } catch (...) {
    return nullptr;
  }
}

// The name/value lines of one rebuild: sorted by the locale's comparison, a name once.
class TRowList {
public:
  // The binary search needs FRows sorted by this same comparison, so rows may only enter here. A
  // repeated name keeps its place and first spelling and takes the new value: Width put from type
  // information and then again from the control stays one row with the second value.
  void Put(const QString& AName, const QString& AValue) {
    auto it = std::lower_bound(FRows.begin(), FRows.end(), AName,
                               [](const QPair<QString, QString>& r, const QString& n) { return AnsiCompareText(r.first, n) < 0; });
    if (it != FRows.end() && AnsiCompareText(it->first, AName) == 0)
      it->second = AValue;
    else
      FRows.insert(it, {AName, AValue});
  }
  const QList<QPair<QString, QString>>& Rows() const { return FRows; }

private:
  QList<QPair<QString, QString>> FRows;
};

}  // namespace

// ApplyStrings uses the labels, tabs and filter edit without null tests, so BuildFrame has to run
// first.
TFrameInspector::TFrameInspector(TComponent* AOwner) : TFrame(AOwner) {
  SetBounds(0, 0, 260, 320);
  BuildFrame();
  ApplyStrings();
}

// The guards go up and the target is dropped before the handlers are cleared, so an event raised
// meanwhile finds nothing to edit. The overlay editors are tested for null because they may never
// have been built; the filter, tabs and grids come from BuildFrame and always exist.
TFrameInspector::~TFrameInspector() {
  FUpdatingOverlay = true;
  FUpdating = true;
  FOpenKind = -1;
  FColorLiveUndoTaken = false;
  FTarget.Reset();
  // The child controls outlive this body (they go with the component); none may call back.
  FEdtFilter->OnChange = {};
  FEdtFilter->OnChangeTracking = {};
  FTabs->OnChange = {};
  for (TKitGrid* g : {FGridProps, FGridEvents}) {
    g->OnCellClick = {};
    g->OnCellDblClick = {};
    g->OnSelectionChanged = {};
  }
  if (FCatcher) FCatcher->OnClick = {};
  if (FOverlayCombo) FOverlayCombo->OnChange = {};
  for (TEdit* e : {FOverlayEdit, FEdtColorHex, FEdtFontSize}) {
    if (!e) continue;
    e->OnKeyDown = {};
    e->OnExit = {};
    e->OnChangeTracking = {};
  }
  if (FOverlayColor) FOverlayColor->OnChange = {};
  for (TCheckBox* c : FChkAk)
    if (c) c->OnChange = {};
  if (FBtnFontOK) FBtnFontOK->OnClick = {};
  if (FBtnItemsOK) FBtnItemsOK->OnClick = {};
}

void TFrameInspector::BuildFrame() {
  LytRoot = new TLayout(this);
  LytRoot->SetParent(this);
  LytRoot->SetAlign(TAlignLayout::Client);

  LblTitle = new TLabel(this);
  LblTitle->SetParent(LytRoot);
  LblTitle->SetAlign(TAlignLayout::Top);
  LblTitle->Margins()->SetAll(8, 8, 8, 0);
  LblTitle->SetHeight(18);
  LblTitle->SetStyledSettings(TStyledSettings{TStyledSetting::FontColor, TStyledSetting::Other});
  LblTitle->TextSettings()->Font()->SetSize(11);
  LblTitle->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});

  LblSelection = new TLabel(this);
  LblSelection->SetParent(LytRoot);
  LblSelection->SetAlign(TAlignLayout::Top);
  LblSelection->Margins()->SetAll(8, 2, 8, 4);
  LblSelection->SetHeight(16);
  LblSelection->SetStyledSettings(TStyledSettings{TStyledSetting::Family, TStyledSetting::FontColor, TStyledSetting::Other});
  LblSelection->TextSettings()->Font()->SetSize(11);
  LblSelection->SetText(QStringLiteral("Select a control"));

  FTabs = new TKitPageControl(this);
  FTabs->SetParent(LytRoot);
  FTabs->SetAlign(TAlignLayout::Client);
  // The order of these two calls fixes the page indexes: 0 is Properties and 1 is Events.
  // ApplyStrings, FocusProperties and EventsCellDblClick rely on those numbers.
  TKitPageControlContainer* pageProps = FTabs->AddContainer(QStringLiteral("Properties"));
  TKitPageControlContainer* pageEvents = FTabs->AddContainer(QStringLiteral("Events"));
  FTabs->SetActivePageIndex(0);
  // An open editor belongs to a row of the page being left, so a page change closes it.
  FTabs->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameInspector*>(d)->CloseEditors(); });

  FEdtFilter = new TEdit(this);
  FEdtFilter->SetParent(pageProps);
  FEdtFilter->SetAlign(TAlignLayout::Top);
  FEdtFilter->SetHeight(26);
  FEdtFilter->Margins()->SetAll(2, 2, 2, 2);
  // Serves both change events of the edit. The trimmed filter is stored even while FUpdating is
  // set; only the rebuild is held back, and the next BuildPropertyList picks the text up. It
  // captures nothing, so the frame arrives through d.
  auto filterChanged = [](void* d, TObject*) {
    auto* self = static_cast<TFrameInspector*>(d);
    self->FPropFilter = self->FEdtFilter->Text().trimmed();
    if (!self->FUpdating) self->BuildPropertyList();
  };
  FEdtFilter->OnChangeTracking = TNotifyEvent::Make(this, filterChanged);
  FEdtFilter->OnChange = TNotifyEvent::Make(this, filterChanged);

  auto makeGrid = [this](TControl* parent) {
    auto* g = new TKitGrid(this);
    g->SetParent(parent);
    g->SetAlign(TAlignLayout::Client);
    g->Margins()->SetAll(2, 2, 2, 2);
    g->SetColumnCount(2);
    g->SetFixedRows(0);
    g->SetFixedColumns(0);
    g->SetRowCount(0);
    g->SetDefaultRowHeight(22);
    g->SetColumnWidths(0, 110);
    g->SetColumnWidths(1, 130);
    // The cells are not edited in place: a click on the value column goes to OpenEditor, which
    // puts the editing outside the grid.
    g->Options()->Editing()->SetEnabled(false);
    return g;
  };
  FGridProps = makeGrid(pageProps);
  FGridEvents = makeGrid(pageEvents);
  FGridProps->OnCellClick = MakeViewEvent<TKitGridCellEvent>(this, [](void* d, TObject*, qint32 col, qint32 row) {
    static_cast<TFrameInspector*>(d)->GridCellClick(col, row);
  });
  // Selecting a cell can shift the grid sideways and push the name column out of view, so each
  // selection change brings the horizontal scroll back to the start.
  FGridProps->OnSelectionChanged = TNotifyEvent::Make(this, [](void* d, TObject*) {
    ScrollHome(static_cast<TFrameInspector*>(d)->FGridProps);
  });
  FGridEvents->OnSelectionChanged = TNotifyEvent::Make(this, [](void* d, TObject*) {
    ScrollHome(static_cast<TFrameInspector*>(d)->FGridEvents);
  });
  FGridEvents->OnCellDblClick = MakeViewEvent<TKitGridCellEvent>(this, [](void* d, TObject*, qint32, qint32 row) {
    static_cast<TFrameInspector*>(d)->EventsCellDblClick(row);
  });
}

// Resets only the horizontal offset and keeps the vertical one, so the selected row stays where it
// is. The test for zero skips a needless scroll call.
void TFrameInspector::ScrollHome(TKitGrid* AGrid) {
  if (AGrid && AGrid->ScrollX() != 0) AGrid->ScrollTo(0, AGrid->ScrollY());
}

// Can run again at any time to switch the language. The font editor's labels are built later than
// the frame, hence their null tests; on the first call, from the constructor, they do not exist
// yet.
void TFrameInspector::ApplyStrings() {
  LblTitle->SetText(Tr(QStringLiteral("Object Inspector|Obje denetçisi")));
  if (FTabs->PageCount() > 1) {
    FTabs->Container(0)->SetText(Tr(QStringLiteral("Properties|Özellikler")));
    FTabs->Container(1)->SetText(Tr(QStringLiteral("Events|Olaylar")));
  }
  FEdtFilter->SetTextPrompt(Tr(QStringLiteral("Filter properties…|Özelliklerde ara…")));
  if (FLblFontFamily) FLblFontFamily->SetText(Tr(QStringLiteral("Family|Yazı tipi")));
  if (FLblFontSize) FLblFontSize->SetText(Tr(QStringLiteral("Size|Boyut")));
}

// The theme is remembered even when null, but then nothing is repainted. The OK buttons are
// painted only if their editors have already been built.
void TFrameInspector::ApplyTheme(TIDETheme* ATheme) {
  FTheme = ATheme;
  if (!ATheme) return;
  PaintLabel(ATheme, LblTitle, true);
  // With no styled settings left, the label's own font and colour apply instead of the style's, so
  // size and weight are set again here.
  LblTitle->SetStyledSettings(TStyledSettings{});
  LblTitle->TextSettings()->Font()->SetSize(11);
  LblTitle->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  PaintLabel(ATheme, LblSelection, true);
  PaintKitPageControl(ATheme, FTabs);
  PaintKitGrid(ATheme, FGridProps);
  PaintKitGrid(ATheme, FGridEvents);
  if (FBtnFontOK) PaintButton(ATheme, FBtnFontOK, true);
  if (FBtnItemsOK) PaintButton(ATheme, FBtnItemsOK, true);
}

TFmxObject* TFrameInspector::Target() const { return FTarget.Get(); }

// Editors are closed first, while FTarget still names the object they were opened for. AObjectName
// takes precedence over the component's own name and is the key used for event bindings; with both
// empty the caption shows the class name alone and no event can be bound.
void TFrameInspector::ShowObject(TFmxObject* ATarget, TIDEDocument* ADoc, const QString& AObjectName) {
  CloseEditors();
  FUpdating = true;
  FTarget = TWeakRef<TFmxObject>(ATarget);
  FDoc = ADoc;
  FObjectName = !AObjectName.isEmpty() ? AObjectName : (ATarget ? ATarget->Name() : QString());
  if (ATarget) {
    LblSelection->SetText(FObjectName.isEmpty() ? ATarget->ClassName()
                                                : FObjectName + QStringLiteral(": ") + ATarget->ClassName());
    BuildPropertyList();
    BuildEventList();
  } else {
    LblSelection->SetText(QStringLiteral("Select a control"));
    FillGrid(FGridProps, {});
    FillGrid(FGridEvents, {});
  }
  FUpdating = false;
}

void TFrameInspector::ClearSelection() {
  CloseEditors();
  FTarget.Reset();
  FDoc = nullptr;
  FObjectName.clear();
  LblSelection->SetText(QStringLiteral("Select a control"));
  FillGrid(FGridProps, {});
  FillGrid(FGridEvents, {});
}

void TFrameInspector::FocusProperties() {
  FTabs->SetActivePageIndex(0);
  if (FGridProps->CanFocusNow()) FGridProps->SetFocus();
}

// The colour editor counts as focused whenever its host is visible, whichever control inside it
// has the focus. The property grid counts too, the event grid does not.
bool TFrameInspector::EditorHasFocus() const {
  auto focused = [](const TControl* c) { return c && c->IsFocused(); };
  return focused(FOverlayEdit) || focused(FMemoItems) || focused(FEdtFontSize) || focused(FEdtColorHex) ||
         (FOverlayColorHost && FOverlayColorHost->Visible()) || focused(FGridProps);
}

// Returns true only if an open colour editor was reverted, so the caller knows whether the key was
// used up or is still free for another purpose.
bool TFrameInspector::HandleEscape() {
  if (FOverlayColorHost && FOverlayColorHost->Visible()) {
    RevertColorEditor();
    return true;
  }
  return false;
}

// Replaces the whole content inside one update bracket, so the grid does not have to react to
// every cell. An empty list leaves a grid with no rows.
void TFrameInspector::FillGrid(TKitGrid* AGrid, const QList<QPair<QString, QString>>& ARows) {
  AGrid->BeginUpdate();
  AGrid->ClearCells();
  AGrid->SetRowCount(int(ARows.size()));
  for (int i = 0; i < ARows.size(); ++i) {
    AGrid->SetCells(0, i, ARows[i].first);
    AGrid->SetCells(1, i, ARows[i].second);
  }
  AGrid->EndUpdate();
}

// Searches the rows on show, not the object: a property hidden by the filter gives -1, and
// PropertyValue then returns an empty string, just as it does for a property whose value is empty.
int TFrameInspector::PropertyRow(const QString& AName) const {
  for (int r = 0; r < FGridProps->RowCount(); ++r)
    if (FGridProps->Cells(0, r).compare(AName, Qt::CaseInsensitive) == 0) return r;
  return -1;
}

QString TFrameInspector::PropertyValue(const QString& AName) const {
  const int r = PropertyRow(AName);
  return r < 0 ? QString() : FGridProps->Cells(1, r);
}

int TFrameInspector::EventRow(const QString& AName) const {
  for (int r = 0; r < FGridEvents->RowCount(); ++r)
    if (FGridEvents->Cells(0, r).compare(AName, Qt::CaseInsensitive) == 0) return r;
  return -1;
}

QString TFrameInspector::EventHandler(const QString& AName) const {
  const int r = EventRow(AName);
  return r < 0 ? QString() : FGridEvents->Cells(1, r);
}

// Collects rows in passes, the general one over type information first and the hand-written ones
// after it. Since TRowList lets the last value win, the later passes override the earlier text and
// add rows the first pass left out. The filter is applied at the end, on the finished rows.
void TFrameInspector::BuildPropertyList() {
  TFmxObject* target = FTarget.Get();
  if (!target) {
    FillGrid(FGridProps, {});
    return;
  }
  TRowList rows;
  // A form offers just these three rows, the same three that ApplyNamed accepts for a form. Sizes
  // are rounded to whole numbers, so 799.6 shows as 800.
  if (auto* form = dynamic_cast<TForm*>(target)) {
    rows.Put(QStringLiteral("Caption"), form->Caption());
    rows.Put(QStringLiteral("ClientWidth"), IntToStr(qint64(std::lround(form->ClientWidth()))));
    rows.Put(QStringLiteral("ClientHeight"), IntToStr(qint64(std::lround(form->ClientHeight()))));
  } else {
    // Shared by all expansions of this rebuild: it stops reference cycles, and an object reachable
    // by two paths is listed only under the first.
    QList<const TObject*> visited;
    // Adds the simple published properties of a nested object under dotted names and descends into
    // its class properties. With TextSettings at depth 0, its Font is visited at depth 1 and
    // yields names such as TextSettings.Font.Size. Objects deeper than kInspectorMaxNestingDepth
    // are skipped.
    std::function<void(TObject*, const QString&, int)> expand = [&](TObject* obj, const QString& prefix, int depth) {
      if (!obj || depth > kInspectorMaxNestingDepth || visited.contains(obj)) return;
      // Only value-like persistents are opened up. A component held in a property is a reference
      // to another object with a life of its own, and listing its properties here would offer them
      // as if they were the target's.
      if (!obj->InheritsFrom(TPersistent::StaticClass()) || obj->InheritsFrom(TComponent::StaticClass())) return;
      if (obj->ClassType()->InheritsFrom(QStringLiteral("TCanvas")) || obj->ClassType()->InheritsFrom(QStringLiteral("TBitmap")))
        return;
      visited.append(obj);
      for (const TPropertyInfo* p : obj->ClassType()->PropertiesWith(TMemberVisibility::mvPublished)) {
        if (p->Kind() == TTypeKind::tkMethod || p->IsIndexed) continue;
        const QString name = prefix + QLatin1Char('.') + p->Name;
        if (IsSimpleKind(p->Kind()))
          rows.Put(name, FormatPropertyValue(obj, p));
        else if (p->Kind() == TTypeKind::tkClass)
          expand(ClassValue(obj, p), name, depth + 1);
      }
    };
    for (const TPropertyInfo* p : target->ClassType()->PropertiesWith(TMemberVisibility::mvPublished)) {
      if (p->Kind() == TTypeKind::tkMethod || p->IsIndexed) continue;
      if (IsSimpleKind(p->Kind())) {
        // A value whose own line the saved text drops is not offered: its edit would vanish.
        if (p->Stored && !p->StoredFn && IsDroppedDesignProperty(p->Name, false)) continue;
        if (FShowAllProperties || IsCommonProperty(p->Name)) rows.Put(p->Name, FormatPropertyValue(target, p));
        continue;
      }
      if (p->Kind() != TTypeKind::tkClass) continue;
      // These four are always shown, with a fixed set of parts read through ReadSubValue. Being
      // marked as handled also keeps them out of the general expansion below, even when all
      // properties are shown.
      static const QList<QPair<QString, QStringList>> subs = {
          {QStringLiteral("Position"), {QStringLiteral("X"), QStringLiteral("Y")}},
          {QStringLiteral("Size"), {QStringLiteral("Width"), QStringLiteral("Height")}},
          {QStringLiteral("Margins"), {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right"), QStringLiteral("Bottom")}},
          {QStringLiteral("Padding"), {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right"), QStringLiteral("Bottom")}}};
      bool handled = false;
      for (const auto& s : subs) {
        if (p->Name.compare(s.first, Qt::CaseInsensitive) != 0) continue;
        handled = true;
        for (const QString& sub : s.second) {
          QString text;
          if (ReadSubValue(target, p->Name, sub, text)) rows.Put(s.first + QLatin1Char('.') + sub, text);
        }
      }
      if (handled) continue;
      if (!SameText(p->Name, "qvProSettings") && (FShowAllProperties || SameText(p->Name, "ProSettings")))
        expand(ClassValue(target, p), p->Name, 0);
    }
    // These rows appear whether or not FShowAllProperties is set. For a name already present the
    // value read here replaces the one from type information.
    if (auto* c = dynamic_cast<TControl*>(target)) {
      rows.Put(QStringLiteral("Name"), c->Name());
      rows.Put(QStringLiteral("Width"), FloatToStr(c->Width()));
      rows.Put(QStringLiteral("Height"), FloatToStr(c->Height()));
      rows.Put(QStringLiteral("Visible"), c->Visible() ? QStringLiteral("True") : QStringLiteral("False"));
      rows.Put(QStringLiteral("Enabled"), c->Enabled() ? QStringLiteral("True") : QStringLiteral("False"));
      rows.Put(QStringLiteral("HitTest"), c->HitTest() ? QStringLiteral("True") : QStringLiteral("False"));
      rows.Put(QStringLiteral("Opacity"), FloatToStr(c->Opacity()));
      // The enum's ordinal is the index into AlignNames, and ApplyNamed turns the index back into
      // the enum, so that list must keep the order of TAlignLayout. An ordinal outside the list
      // gives an empty text.
      rows.Put(QStringLiteral("Align"), AlignNames().value(int(c->Align())));
      rows.Put(QStringLiteral("Anchors"), AnchorsToText(c->Anchors()));
    }
    if (auto* tc = dynamic_cast<TTextControl*>(target)) rows.Put(QStringLiteral("Text"), tc->Text());
    if (auto* ed = dynamic_cast<TEdit*>(target)) rows.Put(QStringLiteral("Text"), ed->Text());
    for (const char* brushName : {"Fill", "Stroke"}) {
      const TPropertyInfo* p = target->ClassType()->FindProperty(QLatin1String(brushName));
      if (auto* brush = dynamic_cast<TBrush*>(ClassValue(target, p)))
        rows.Put(QLatin1String(brushName) + QStringLiteral(".Color"), ColorToText(brush->Color()));
    }
    if (TFont* font = TextFont(target)) rows.Put(QStringLiteral("Font"), FontToText(font));
    // The row is only a preview: an empty list gives an empty value, a single line is shown whole,
    // and Red, Green, Blue becomes "Red…". Writing that preview back through ApplyNamed would
    // replace the whole list with it.
    for (const char* listName : {"Items", "Lines"}) {
      if (TStringList* list = StringsProperty(target, QLatin1String(listName))) {
        QString v;
        if (list->Count() == 1)
          v = list->Strings(0);
        else if (list->Count() > 1)
          v = list->Strings(0) + QStringLiteral("…");
        rows.Put(QLatin1String(listName), v);
      }
    }
  }
  QList<QPair<QString, QString>> shown;
  // Both sides are upper-cased and both columns are searched, so typing "true" also finds every
  // row whose value is True. An empty filter keeps all rows.
  const QString filter = AnsiUpperCase(FPropFilter);
  for (const auto& r : rows.Rows())
    if (filter.isEmpty() || AnsiUpperCase(r.first).contains(filter) || AnsiUpperCase(r.second).contains(filter))
      shown.append(r);
  FillGrid(FGridProps, shown);
}

// Rows keep the order in which the type information delivers them and the property filter does not
// touch them. An unsupported event type still gets a row, with a notice in place of a handler;
// without a document or object name the handler stays blank.
void TFrameInspector::BuildEventList() {
  TFmxObject* target = FTarget.Get();
  QList<QPair<QString, QString>> rows;
  if (target) {
    for (const TPropertyInfo* p : target->ClassType()->PropertiesWith(TMemberVisibility::mvPublished)) {
      if (p->Kind() != TTypeKind::tkMethod || !p->Name.startsWith(QLatin1String("On"), Qt::CaseInsensitive)) continue;
      QString handler;
      if (!IsSupportedEventType(p->Type))
        handler = Tr(QStringLiteral("(not supported)|(desteklenmiyor)"));
      else if (FDoc && !FObjectName.isEmpty())
        handler = GetEventBinding(&FDoc->ContentEvents(), FObjectName, p->Name);
      rows.append({p->Name, handler});
    }
  }
  FillGrid(FGridEvents, rows);
}

void TFrameInspector::FireBeforeEdit() {
  if (OnBeforeEdit) OnBeforeEdit(this);
}

// The document is marked before OnChanged fires, so a listener that looks at its state already
// sees it as changed.
void TFrameInspector::NotifyChanged() {
  if (FDoc) FDoc->MarkDirty();
  if (OnChanged) OnChanged(this);
}

// Reads "family, size, style, style…": "Arial, 14, Bold" sets all three, while "Arial" alone means
// size 12 with no bold or italic. An empty family or a size that is unreadable or out of range
// leaves that part of the font as it was, but the style is always replaced. Returns false only
// when nothing could be applied.
bool TFrameInspector::ApplyFontText(const QString& AText) {
  TFmxObject* target = FTarget.Get();
  TFont* font = TextFont(target);
  if (!font) return false;
  const QStringList parts = AText.split(QLatin1Char(','));
  if (parts.isEmpty()) return false;
  const QString family = parts[0].trimmed();
  const QString sizeText = parts.size() > 1 ? parts[1].trimmed() : QStringLiteral("12");
  bool bold = false, italic = false;
  for (int i = 2; i < parts.size(); ++i) {
    const QString s = parts[i].trimmed().toUpper();
    if (s == QLatin1String("BOLD") || s == QLatin1String("FSBOLD")) bold = true;
    if (s == QLatin1String("ITALIC") || s == QLatin1String("FSITALIC")) italic = true;
  }
  // While these settings are on, the control's style supplies family, size and weight and the
  // values written below would not show.
  if (auto* tc = dynamic_cast<TTextControl*>(target)) {
    TStyledSettings st = tc->StyledSettings();
    st.Exclude(TStyledSetting::Family);
    st.Exclude(TStyledSetting::Size);
    st.Exclude(TStyledSetting::Style);
    tc->SetStyledSettings(st);
  }
  if (!family.isEmpty()) font->SetFamily(family);
  double size = 0;
  if (TryStrToFloat(sizeText, size) && std::isfinite(size) && size >= kInspectorMinFontSize && size <= kInspectorMaxFontSize)
    font->SetSize(float(size));
  TFontStyles style;
  if (bold) style.Include(fsBold);
  if (italic) style.Include(fsItalic);
  font->SetStyle(style);
  return true;
}

// Tries the special names first, then form properties, published properties, the control's own
// setters and finally dotted names. False means the value was refused or the name is unknown.
// ATarget must be non-null and the current target, since the Font branch works on FTarget and not
// on the parameter.
bool TFrameInspector::ApplyNamed(TFmxObject* ATarget, const QString& AName, const QString& AValue) {
  const QString t = AValue.trimmed();
  if (SameText(AName, "Font")) return ApplyFontText(AValue);
  if (SameText(AName, "Items") || SameText(AName, "Lines")) {
    TStringList* list = StringsProperty(ATarget, AName);
    if (!list) return false;
    list->SetText(AValue);
    return true;
  }
  if (!AName.contains(QLatin1Char('.'))) {
    auto* form = dynamic_cast<TForm*>(ATarget);
    if (form) {
      if (SameText(AName, "Caption")) {
        form->SetCaption(AValue);
        return true;
      }
      if (SameText(AName, "ClientWidth") || SameText(AName, "ClientHeight")) {
        const bool w = SameText(AName, "ClientWidth");
        int n = 0;
        // The value must be a whole number inside the form's limits: a width of 120 is taken, 119
        // is refused, and a height may go down to 80. An unacceptable value is rejected, not
        // clamped.
        if (!TryStrToInt(t, n) || n < (w ? kMinFormWidth : kMinFormHeight) || n > kMaxFormSide) return false;
        if (w)
          form->SetClientWidth(float(n));
        else
          form->SetClientHeight(float(n));
        return true;
      }
      return false;
    }
    // A simple published property is written through its type information, and the result is
    // final: if the text is refused, the setters below are not tried. They serve controls that do
    // not publish the name.
    if (const TPropertyInfo* p = ATarget->ClassType()->FindProperty(AName);
        p && p->Visibility == TMemberVisibility::mvPublished && p->Kind() != TTypeKind::tkClass &&
        p->Kind() != TTypeKind::tkMethod)
      return SetPropertyFromText(ATarget, p, AValue);
    auto* c = dynamic_cast<TControl*>(ATarget);
    if (!c) return false;
    if (SameText(AName, "Width") || SameText(AName, "Height") || SameText(AName, "Opacity")) {
      double d = 0;
      if (!ReadBoundedNumber(t, d)) return false;
      if (SameText(AName, "Width")) {
        if (d < 0) return false;
        c->SetWidth(float(d));
      } else if (SameText(AName, "Height")) {
        if (d < 0) return false;
        c->SetHeight(float(d));
      } else {
        c->SetOpacity(float(d));
      }
      return true;
    }
    if (SameText(AName, "Visible") || SameText(AName, "Enabled") || SameText(AName, "HitTest")) {
      // Any text other than True, in any letter case, or 1 counts as False; nothing is refused
      // here.
      const bool b = SameText(t, "True") || t == QLatin1String("1");
      if (SameText(AName, "Visible"))
        c->SetVisible(b);
      else if (SameText(AName, "Enabled"))
        c->SetEnabled(b);
      else
        c->SetHitTest(b);
      return true;
    }
    if (SameText(AName, "Align")) {
      int idx = -1;
      for (int k = 0; k < AlignNames().size() && idx < 0; ++k)
        if (AlignNames()[k].compare(t, Qt::CaseInsensitive) == 0) idx = k;
      if (idx < 0) return false;
      c->SetAlign(TAlignLayout(idx));
      return true;
    }
    if (SameText(AName, "Anchors")) {
      c->SetAnchors(TextToAnchors(t));
      return true;
    }
    if (SameText(AName, "Text")) {
      if (auto* ed = dynamic_cast<TEdit*>(c)) {
        ed->SetText(AValue);
        return true;
      }
      if (auto* tc = dynamic_cast<TTextControl*>(c)) {
        tc->SetText(AValue);
        return true;
      }
    }
    return false;
  }
  // The full path is tried first. Otherwise the name is split at its first dot, so Margins.Left
  // becomes Margins and Left.
  if (SetNestedPropertyFromText(ATarget, AName, AValue)) return true;
  const int dot = AName.indexOf(QLatin1Char('.'));
  return WriteSubValue(ATarget, AName.left(dot), AName.mid(dot + 1), AValue);
}

// Takes the new value from the grid cell, so the caller must have put the text there first. An
// exception from a setter counts as a refusal. With ARefresh the list is rebuilt even after a
// refusal, which puts the object's real value back in the cell.
void TFrameInspector::ApplyPropertyValue(int ARow, bool ARefresh) {
  TFmxObject* target = FTarget.Get();
  if (FUpdating || !target || ARow < 0 || ARow >= FGridProps->RowCount()) return;
  const QString name = FGridProps->Cells(0, ARow).trimmed();
  const QString value = FGridProps->Cells(1, ARow);
  if (name.isEmpty()) return;
  // Renaming goes its own way because it must also move the event bindings, and RenameTarget
  // announces the edit itself once the name has passed its checks. The event list is rebuilt as
  // well, since it is looked up by the object's name.
  if (SameText(name, "Name") && dynamic_cast<TControl*>(target)) {
    if (RenameTarget(value)) {
      NotifyChanged();
      FUpdating = true;
      BuildPropertyList();
      BuildEventList();
      FUpdating = false;
    }
    return;
  }
  FireBeforeEdit();
  target = FTarget.Get();  // the snapshot taker may have replaced the design
  bool applied = false;
  if (target) {
    try {
      applied = ApplyNamed(target, name, value);
    } catch (...) {
      applied = false;
    }
  }
  if (applied) NotifyChanged();
  if (ARefresh) {
    FUpdating = true;
    BuildPropertyList();
    FUpdating = false;
  }
}

bool TFrameInspector::RenameTarget(const QString& ANewName) {
  auto* c = dynamic_cast<TControl*>(FTarget.Get());
  if (!c) return false;
  const QString newName = ANewName.trimmed();
  // The bindings are filed under FObjectName, which the host may have set to something other than
  // the component's name, so that is the old name to look for.
  const QString oldName = !FObjectName.isEmpty() ? FObjectName : c->Name();
  // Rebuilds the list so the cell shows the current name again. The previous FUpdating is restored
  // rather than cleared, in case a caller had already set it.
  auto revert = [this] {
    const bool was = FUpdating;
    FUpdating = true;
    BuildPropertyList();
    FUpdating = was;
  };
  if (newName.isEmpty() || !IsValidIdent(newName)) {
    revert();
    return false;
  }
  // Names compare without regard to case, so Button1 to BUTTON1 counts as no change.
  if (newName.compare(c->Name(), Qt::CaseInsensitive) == 0) return false;
  bool taken = false;
  if (TComponent* owner = c->Owner()) {
    for (int i = 0; i < owner->ComponentCount() && !taken; ++i) {
      TComponent* other = owner->Components(i);
      taken = other != c && other->Name().compare(newName, Qt::CaseInsensitive) == 0;
    }
    // The root form's name and the unit's: bindings of "<root>." would merge under two objects.
    taken = taken || owner->Name().compare(newName, Qt::CaseInsensitive) == 0;
  }
  if (FDoc) taken = taken || FDoc->Name.compare(newName, Qt::CaseInsensitive) == 0;
  if (taken) {
    revert();
    return false;
  }
  FireBeforeEdit();
  if (!FTarget.Get()) return false;
  if (FDoc) RenameComponentBindings(&FDoc->ContentEvents(), &FDoc->ContentCod(), oldName, newName);
  try {
    c->SetName(newName);
  } catch (...) {
    revert();
    return false;
  }
  FObjectName = newName;
  LblSelection->SetText(FObjectName + QStringLiteral(": ") + c->ClassName());
  return true;
}

// Stores the handler name from the event row. With ACreate an empty cell gets a default name built
// from the object and event; without it an empty name is passed on to the bindings as it stands.
// Needs a document and an object name, as bindings are filed under both object and event.
void TFrameInspector::BindEventHandler(int ARow, bool ACreate) {
  TFmxObject* target = FTarget.Get();
  if (FUpdating || !FDoc || FObjectName.isEmpty() || !target || ARow < 0 || ARow >= FGridEvents->RowCount()) return;
  const QString event = FGridEvents->Cells(0, ARow).trimmed();
  QString handler = FGridEvents->Cells(1, ARow).trimmed();
  if (event.isEmpty()) return;
  const TPropertyInfo* p = target->ClassType()->FindProperty(event);
  if (!p || p->Kind() != TTypeKind::tkMethod || p->Visibility != TMemberVisibility::mvPublished ||
      !IsSupportedEventType(p->Type)) {
    FGridEvents->SetCells(1, ARow, Tr(QStringLiteral("(not supported)|(desteklenmiyor)")));
    return;
  }
  // The notice is display text, not a handler name, so it must not reach the bindings.
  if (handler == Tr(QStringLiteral("(not supported)|(desteklenmiyor)"))) handler.clear();
  FireBeforeEdit();
  if (ACreate && handler.isEmpty()) {
    handler = DefaultHandlerName(FObjectName, p->Name);
    FGridEvents->SetCells(1, ARow, handler);
  }
  // A name that is not a valid identifier is dropped, and the rebuild shows the stored binding
  // again.
  if (!handler.isEmpty() && !IsValidIdent(handler)) {
    FUpdating = true;
    BuildEventList();
    FUpdating = false;
    return;
  }
  SetEventBinding(&FDoc->ContentEvents(), FObjectName, p->Name, handler);
  // Needed here because the OnEventCreate branch below does not go through NotifyChanged. That
  // branch also leaves OnChanged unraised, so a host that sets OnEventCreate has to react to the
  // new handler there.
  FDoc->MarkDirty();
  if (!handler.isEmpty() && OnEventCreate)
    OnEventCreate(this, FObjectName, p->Name, handler);
  else
    NotifyChanged();
}

// Only sets the edit's text; the stored filter and the list follow through the edit's change
// events.
void TFrameInspector::SetFilterText(const QString& AText) { FEdtFilter->SetText(AText); }

// A click on the value column opens that row's editor, and a click on the name column just closes
// whatever is open. Clicks during a rebuild are ignored.
void TFrameInspector::GridCellClick(int ACol, int ARow) {
  if (FUpdating) return;
  if (ACol == 1)
    OpenEditor(ARow);
  else
    CloseEditors();
}

void TFrameInspector::EventsCellDblClick(int ARow) {
  BindEventHandler(ARow, true);
  FTabs->SetActivePageIndex(1);
}
