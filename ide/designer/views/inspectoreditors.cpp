// The inspector's in-place value editors: one editor at a time over the clicked value cell, a
// transparent catcher over the whole frame below it. Editors are made on first use and reused.
#include "ide/designer/views/frameinspector.h"

#include "ide/designer/views/viewevents.h"
#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitgrid.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/stringlist.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/colorctrls.h"
#include "platform/ui/edits.h"
#include "platform/ui/graphics/font.h"
#include "platform/ui/shapes.h"

#include <algorithm>

using namespace InspectorText;

namespace {

// Opaque ARGB colours for the background of the panel editors; they are fixed and do not follow
// the theme.
constexpr TAlphaColor kPanelFill = 0xFFF3F4F6;
constexpr TAlphaColor kPanelStroke = 0xFF9CA3AF;

// Built once, on first use. These are only the starting entries of the family combo; OpenEditor
// appends the target's family when it is missing.
const QStringList& FontFamilies() {
  static const QStringList names = {"Segoe UI", "Tahoma", "Arial", "Roboto", "Courier New", "Times New Roman", "Verdana"};
  return names;
}

// Resizes without moving. OpenEditor uses it after PlaceEditor, which sizes an editor to its cell,
// to give the panels their own size.
void SetControlSize(TControl* c, float w, float h) { c->SetBounds(c->Position()->X(), c->Position()->Y(), w, h); }

template <class T>
T* Self(void* d) {
  return static_cast<T*>(d);
}

}  // namespace

// Indexes 0 to 3 stand for akLeft, akTop, akRight and akBottom; other values give null.
TCheckBox* TFrameInspector::AnchorBox(int AIndex) const { return AIndex >= 0 && AIndex < 4 ? FChkAk[AIndex] : nullptr; }

// Finds where the editor for a row goes, in LytRoot coordinates. The result is the value cell, or
// a strip near the grid's top when too little of the cell is visible.
QRectF TFrameInspector::EditorCellRect(int ARow) const {
  const QRectF nameCell = FGridProps->CellRect(0, ARow);
  const QRectF valueCell = FGridProps->CellRect(1, ARow);
  float w = float(FGridProps->ColumnWidths(1));
  // Lower limits for a usable field: a column 30 wide yields 80, one of 40 stays 40; a row less
  // than 16 high yields 22.
  if (w < 40) w = 80;
  float h = float(valueCell.height());
  if (h < 16) h = 22;
  // The left edge is the name cell's left plus the width of column 0; the value cell supplies only
  // top and height.
  const QPointF topLeft(nameCell.left() + FGridProps->ColumnWidths(0), valueCell.top());
  // Goes through absolute coordinates, so the result holds wherever the grid sits below LytRoot.
  const QPointF a = LytRoot->AbsoluteToLocal(FGridProps->LocalToAbsolute(topLeft));
  QRectF r(a, QSizeF(w, h));
  // Clip to the grid's visible area: a row scrolled out of view has no usable cell.
  const QRectF gridArea(LytRoot->AbsoluteToLocal(FGridProps->LocalToAbsolute(QPointF(0, 0))),
                        QSizeF(FGridProps->Width(), FGridProps->Height()));
  // The clipped rectangle serves only as a test. A row of 22 with 5 showing takes the fallback;
  // with 10 showing the full, unclipped cell is returned.
  const QRectF visible = r.intersected(gridArea);
  if (visible.width() < 8 || visible.height() < 8) {
    // The fallback strip just under the grid's top, in the grid's parent coordinates.
    const float left = FGridProps->Position()->X() + FGridProps->ColumnWidths(0);
    const float right = FGridProps->Position()->X() + FGridProps->Width() - 4;
    const QPointF p = LytRoot->AbsoluteToLocal(FGridProps->ParentControl()
                                                   ? FGridProps->ParentControl()->LocalToAbsolute(QPointF(left, FGridProps->Position()->Y() + 4))
                                                   : QPointF(left, 4));
    // With the grid at x 0, 240 wide and a first column of 110, left is 110 and right is 236, so
    // the strip is 126 wide. The minimum of 8 keeps the width positive when the name column takes
    // nearly all the space.
    return QRectF(p, QSizeF(std::max(8.0f, right - left), 24));
  }
  return r;
}

// Puts an editor over ARect, at least 80 by 22, and shows it. FCatcher must already exist, which
// the Ensure methods see to by running EnsureCombo first.
void TFrameInspector::PlaceEditor(TControl* AEditor, const QRectF& ARect) {
  AEditor->SetParent(LytRoot);
  // An alignment would override the bounds set below.
  AEditor->SetAlign(TAlignLayout::None);
  AEditor->Position()->SetPoint(float(ARect.left()), float(ARect.top()));
  AEditor->SetBounds(float(ARect.left()), float(ARect.top()), std::max(80.0f, float(ARect.width())), std::max(22.0f, float(ARect.height())));
  AEditor->SetVisible(true);
  // The order matters: the catcher rises above the frame, then the editor above the catcher. The
  // other way round, the catcher would take the clicks meant for the editor.
  FCatcher->BringToFront();
  AEditor->BringToFront();
}

// Builds the hidden container shared by the colour, anchor, font and lines editors. Its background
// is made before the editor's own controls, so they are drawn on top of it.
TLayout* TFrameInspector::MakePanelHost(float AWidth, float AHeight, bool AClip) {
  auto* host = new TLayout(this);
  host->SetParent(LytRoot);
  host->SetVisible(false);
  // The host takes clicks that fall between its controls; otherwise they would land on the catcher
  // below and close the editor. The background rectangle ignores the mouse so that the host gets
  // them.
  host->SetHitTest(true);
  host->SetClipChildren(AClip);
  SetControlSize(host, AWidth, AHeight);
  auto* bg = new TRectangle(this);
  bg->SetParent(host);
  bg->SetAlign(TAlignLayout::Contents);
  bg->SetHitTest(false);
  bg->Fill()->SetColor(kPanelFill);
  bg->Stroke()->SetColor(kPanelStroke);
  bg->Stroke()->SetThickness(1);
  return host;
}

TButton* TFrameInspector::MakeOKButton(TControl* AParent) {
  auto* b = new TButton(this);
  b->SetParent(AParent);
  b->SetAlign(TAlignLayout::Bottom);
  b->SetHeight(24);
  b->Margins()->SetAll(4, 2, 4, 4);
  b->SetText(QStringLiteral("OK"));
  // The look is chosen when the button is made: the theme's button if one is set by then,
  // otherwise the kit's own style.
  if (FTheme)
    PaintButton(FTheme, b, true);
  else
    KitStyleButton(b, true);
  return b;
}

// Also makes the catcher that the editors share, which is why the other Ensure methods call this
// one first. The two objects are checked separately, and repeated calls change nothing.
void TFrameInspector::EnsureCombo() {
  if (!FCatcher) {
    FCatcher = new TLayout(this);
    FCatcher->SetParent(LytRoot);
    FCatcher->SetAlign(TAlignLayout::Contents);
    FCatcher->SetHitTest(true);
    FCatcher->SetVisible(false);
    FCatcher->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { Self<TFrameInspector>(d)->CatcherClick(); });
  }
  if (FOverlayCombo) return;
  FOverlayCombo = new TComboBox(this);
  FOverlayCombo->SetParent(LytRoot);
  FOverlayCombo->SetVisible(false);
  FOverlayCombo->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) { Self<TFrameInspector>(d)->ComboChosen(); });
}

void TFrameInspector::EnsureEdit() {
  EnsureCombo();
  if (FOverlayEdit) return;
  FOverlayEdit = new TEdit(this);
  FOverlayEdit->SetParent(LytRoot);
  FOverlayEdit->SetVisible(false);
  // Enter commits and Escape abandons; other keys go on to the edit. Key and character are cleared
  // first, so neither key acts again elsewhere.
  FOverlayEdit->OnKeyDown = MakeViewEvent<TKeyEvent>(this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
    if (key != VirtualKeys::vkReturn && key != VirtualKeys::vkEscape) return;
    const bool enter = key == VirtualKeys::vkReturn;
    key = 0;
    ch = QChar();
    Self<TFrameInspector>(d)->OverlayEditKey(enter);
  });
  // Leaving the field by other means, such as a focus change, commits as well. OverlayEditExit
  // sorts out the exits caused by closing the editor.
  FOverlayEdit->OnExit = TNotifyEvent::Make(this, [](void* d, TObject*) { Self<TFrameInspector>(d)->OverlayEditExit(); });
}

void TFrameInspector::EnsureColor() {
  EnsureCombo();
  if (FOverlayColorHost) return;
  FOverlayColorHost = MakePanelHost(220, 168, false);
  FEdtColorHex = new TEdit(this);
  FEdtColorHex->SetParent(FOverlayColorHost);
  FEdtColorHex->SetAlign(TAlignLayout::Top);
  FEdtColorHex->SetHeight(24);
  FEdtColorHex->Margins()->SetAll(4, 4, 4, 2);
  FEdtColorHex->SetTextPrompt(QStringLiteral("#AARRGGBB"));
  FEdtColorHex->OnKeyDown = MakeViewEvent<TKeyEvent>(this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
    if (key != VirtualKeys::vkReturn && key != VirtualKeys::vkEscape) return;
    const bool enter = key == VirtualKeys::vkReturn;
    key = 0;
    ch = QChar();
    Self<TFrameInspector>(d)->ColorHexKey(enter);
  });
  // Leaving the hex field applies its text like Enter, without closing the panel. The two checks
  // ignore an exit that comes from CloseEditors hiding the host.
  FEdtColorHex->OnExit = TNotifyEvent::Make(this, [](void* d, TObject*) {
    auto* self = Self<TFrameInspector>(d);
    if (!self->FUpdatingOverlay && self->FOverlayColorHost->Visible()) self->ColorHexKey(true);
  });
  FOverlayColor = new TColorPanel(this);
  FOverlayColor->SetParent(FOverlayColorHost);
  FOverlayColor->SetAlign(TAlignLayout::Client);
  FOverlayColor->Margins()->SetAll(4, 0, 4, 4);
  FOverlayColor->SetUseAlpha(true);
  FOverlayColor->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) { Self<TFrameInspector>(d)->ColorPanelChanged(); });
}

void TFrameInspector::EnsureAnchors() {
  EnsureCombo();
  if (FOverlayAnchors) return;
  FOverlayAnchors = MakePanelHost(150, 96, true);
  // The order must match TAnchorKind, because box i is read and set as TAnchorKind(i).
  static const char* names[] = {"akLeft", "akTop", "akRight", "akBottom"};
  for (int i = 0; i < 4; ++i) {
    auto* box = new TCheckBox(this);
    box->SetParent(FOverlayAnchors);
    box->SetAlign(TAlignLayout::Top);
    box->SetHeight(22);
    box->Margins()->SetLeft(6);
    box->SetText(QLatin1String(names[i]));
    // Each tick is applied at once, so this panel has no OK button.
    box->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) { Self<TFrameInspector>(d)->AnchorBoxChanged(); });
    FChkAk[i] = box;
  }
}

void TFrameInspector::EnsureFont() {
  EnsureCombo();
  if (FOverlayFont) return;
  FOverlayFont = MakePanelHost(220, 180, true);
  auto label = [this](const QString& text) {
    auto* l = new TLabel(this);
    l->SetParent(FOverlayFont);
    l->SetAlign(TAlignLayout::Top);
    l->SetHeight(18);
    l->Margins()->SetAll(4, 2, 4, 0);
    l->SetStyledSettings(TStyledSettings{});
    l->SetText(text);
    return l;
  };
  FLblFontFamily = label(Tr(QStringLiteral("Family|Yazı tipi")));
  FCboFontFamily = new TComboBox(this);
  FCboFontFamily->SetParent(FOverlayFont);
  FCboFontFamily->SetAlign(TAlignLayout::Top);
  FCboFontFamily->SetHeight(24);
  FCboFontFamily->Margins()->SetAll(4, 0, 4, 0);
  for (const QString& f : FontFamilies()) FCboFontFamily->Items()->Add(f);
  FLblFontSize = label(Tr(QStringLiteral("Size|Boyut")));
  FEdtFontSize = new TEdit(this);
  FEdtFontSize->SetParent(FOverlayFont);
  FEdtFontSize->SetAlign(TAlignLayout::Top);
  FEdtFontSize->SetHeight(24);
  FEdtFontSize->Margins()->SetAll(4, 0, 4, 0);
  FEdtFontSize->OnKeyDown = MakeViewEvent<TKeyEvent>(this, [](void*, TObject*, quint16& key, QChar& ch, TShiftState) {
    // Only digits and the two separators are typed; keys without a character pass.
    if (!ch.isNull() && !QStringLiteral("0123456789.,").contains(ch)) {
      ch = QChar();
      key = 0;
    }
  });
  // Catches text that did not come through the key filter, such as a paste: "12px" becomes "12".
  // SetText may raise this event again, but by then nothing is left to strip and the recursion
  // ends.
  FEdtFontSize->OnChangeTracking = TNotifyEvent::Make(this, [](void* d, TObject*) {
    auto* self = Self<TFrameInspector>(d);
    const QString t = self->FEdtFontSize->Text();
    QString kept;
    for (QChar c : t)
      if (QStringLiteral("0123456789.,").contains(c)) kept += c;
    if (kept != t) self->FEdtFontSize->SetText(kept);
  });
  auto check = [this](const char* text) {
    auto* c = new TCheckBox(this);
    c->SetParent(FOverlayFont);
    c->SetAlign(TAlignLayout::Top);
    c->SetHeight(22);
    c->Margins()->SetLeft(4);
    c->SetText(QLatin1String(text));
    return c;
  };
  FChkFontBold = check("Bold");
  FChkFontItalic = check("Italic");
  FBtnFontOK = MakeOKButton(FOverlayFont);
  // The font is written only through OK; a click outside the panel drops the choices.
  FBtnFontOK->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { Self<TFrameInspector>(d)->FontOKClick(); });
  FLblFontPreview = new TLabel(this);
  FLblFontPreview->SetParent(FOverlayFont);
  FLblFontPreview->SetAlign(TAlignLayout::Client);
  FLblFontPreview->Margins()->SetAll(4, 2, 4, 2);
  FLblFontPreview->SetStyledSettings(TStyledSettings{});
  FLblFontPreview->SetText(QStringLiteral("Aa Bb Cc 123"));
}

// The memo takes the space the OK button leaves. Enter stays free for line breaks, so OK is the
// way to commit.
void TFrameInspector::EnsureItems() {
  EnsureCombo();
  if (FOverlayItems) return;
  FOverlayItems = MakePanelHost(220, 160, true);
  FBtnItemsOK = MakeOKButton(FOverlayItems);
  FBtnItemsOK->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { Self<TFrameInspector>(d)->ItemsOKClick(); });
  FMemoItems = new TMemo(this);
  FMemoItems->SetParent(FOverlayItems);
  FMemoItems->SetAlign(TAlignLayout::Client);
  FMemoItems->Margins()->SetAll(4, 4, 4, 2);
}

// Hides the editors and the catcher without committing what was typed. It is also the first step
// of OpenEditor and CommitEditorValue, so it must work with nothing open.
void TFrameInspector::CloseEditors() {
  // A colour applied live and then left without a commit is still a change to save.
  const bool liveColorLost = FOpenKind == ekColor && FColorLiveUndoTaken;
  const bool was = FUpdatingOverlay;
  // Hiding a focused edit can raise its exit event, which would commit the value; the guard makes
  // the handlers ignore it. The earlier value is restored in case the caller had set it.
  FUpdatingOverlay = true;
  // Editors are made on demand, so some of these pointers may still be null.
  for (TControl* c : std::initializer_list<TControl*>{FOverlayCombo, FOverlayEdit, FOverlayColorHost, FOverlayAnchors,
                                                      FOverlayFont, FOverlayItems, FCatcher})
    if (c) c->SetVisible(false);
  FOpenKind = -1;
  FUpdatingOverlay = was;
  // Runs last, with the flag already cleared, so a handler that calls back into CloseEditors does
  // not report the same change twice.
  if (liveColorLost) {
    FColorLiveUndoTaken = false;
    FColorOverlayOriginal.clear();
    NotifyChanged();
  }
}

// Opens the editor that fits the row's property and loads the cell's value into it. Whatever was
// open is closed first, and a row outside the grid does no more than that.
void TFrameInspector::OpenEditor(int ARow) {
  CloseEditors();
  if (ARow < 0 || ARow >= FGridProps->RowCount()) return;
  const QString name = FGridProps->Cells(0, ARow).trimmed();
  const QString value = FGridProps->Cells(1, ARow);
  TFmxObject* target = FTarget.Get();
  const TIDEInspectorEditorKind kind = EditorKindFor(target, name);
  // The commit and live-apply methods take the row from here, not from the grid's selection.
  FEditorRow = ARow;
  const QRectF rect = EditorCellRect(ARow);
  EnsureCombo();
  FCatcher->SetVisible(true);
  FCatcher->BringToFront();
  // Filling the controls raises their change events; until this is reset at the end, the handlers
  // do not take them for user input.
  FUpdatingOverlay = true;
  switch (kind) {
    case ekText:
      EnsureEdit();
      FOverlayEdit->SetText(value);
      PlaceEditor(FOverlayEdit, rect);
      // Set before the focus moves, so the handlers already know which editor is active.
      FOpenKind = kind;
      if (FOverlayEdit->CanFocusNow()) FOverlayEdit->SetFocus();
      FOverlayEdit->SelectAll();
      break;
    case ekList:
    case ekBoolean: {
      QStringList items;
      if (kind == ekBoolean) {
        items = {QStringLiteral("True"), QStringLiteral("False")};
      } else if (name.compare(QLatin1String("Align"), Qt::CaseInsensitive) == 0) {
        items = AlignNames();
      } else {
        const TPropertyInfo* p = ResolvePropertyPath(target, name);
        if (!p || !p->EnumType()) break;  // nothing opens; the catcher stays until the next click
        items = p->EnumType()->Names();
      }
      FOverlayCombo->Items()->Clear();
      for (const QString& s : items) FOverlayCombo->Items()->Add(s);
      int sel = -1;
      if (kind == ekBoolean) {
        // Anything but True, ignoring case and outer blanks, selects False, including an empty
        // cell.
        sel = value.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 0 : 1;
      } else {
        // Stops at the first match. A value not in the list leaves -1, so the combo shows no
        // choice instead of a wrong one.
        for (int i = 0; i < items.size() && sel < 0; ++i)
          if (items[i].compare(value.trimmed(), Qt::CaseInsensitive) == 0) sel = i;
      }
      FOverlayCombo->SetItemIndex(sel);
      PlaceEditor(FOverlayCombo, rect);
      FOpenKind = kind;
      // The list drops down at once, so a single click on the cell shows the choices.
      FOverlayCombo->DropDown();
      break;
    }
    case ekColor: {
      EnsureColor();
      // Kept for Escape. Going through TextToColor and back stores the colour in the same notation
      // the live updates write.
      FColorOverlayOriginal = ColorToText(TextToColor(value));
      // Starts a new editing session: the next live change announces one edit to the host.
      FColorLiveUndoTaken = false;
      FOverlayColor->SetColor(TextToColor(value));
      FEdtColorHex->SetText(ColorToText(FOverlayColor->Color()));
      PlaceEditor(FOverlayColorHost, rect);
      // PlaceEditor has sized the host to the cell. The panel needs at least 220 by 168, so a cell
      // 126 wide gives 220 and one 300 wide keeps 300.
      SetControlSize(FOverlayColorHost, std::max(220.0f, float(rect.width())), 168);
      FCatcher->BringToFront();
      FOverlayColorHost->BringToFront();
      FOverlayColor->Repaint();
      FOpenKind = kind;
      break;
    }
    case ekAnchors: {
      EnsureAnchors();
      const TAnchors a = TextToAnchors(value);
      for (int i = 0; i < 4; ++i) FChkAk[i]->SetIsChecked(a.Contains(TAnchorKind(i)));
      PlaceEditor(FOverlayAnchors, rect);
      SetControlSize(FOverlayAnchors, 150, 96);
      FOpenKind = kind;
      break;
    }
    case ekFont: {
      EnsureFont();
      if (TFont* font = TextFont(target)) {
        FCboFontFamily->SetItemIndex(-1);
        int sel = -1;
        for (int i = 0; i < FCboFontFamily->Count() && sel < 0; ++i)
          if (FCboFontFamily->Items()->Strings(i).compare(font->Family(), Qt::CaseInsensitive) == 0) sel = i;
        // An unlisted family is added, so that OK does not replace it by accident. The combo is
        // reused, so the entry stays for later openings.
        if (sel < 0) {
          FCboFontFamily->Items()->Add(font->Family());
          sel = FCboFontFamily->Count() - 1;
        }
        FCboFontFamily->SetItemIndex(sel);
        FEdtFontSize->SetText(FloatToStr(font->Size()));
        FChkFontBold->SetIsChecked(font->Style().Contains(fsBold));
        FChkFontItalic->SetIsChecked(font->Style().Contains(fsItalic));
        TFont* sample = FLblFontPreview->TextSettings()->Font();
        sample->SetFamily(font->Family());
        // Only the sample has a floor: a font of size 8 is previewed at 12, while the size field
        // still shows 8.
        sample->SetSize(std::max(12.0f, font->Size()));
        sample->SetStyle(font->Style());
      }
      PlaceEditor(FOverlayFont, rect);
      SetControlSize(FOverlayFont, 220, 180);
      FOpenKind = kind;
      break;
    }
    case ekLines: {
      EnsureItems();
      TStringList* list = StringsProperty(target, name);
      // The list's full text is preferred; the cell's text is used only when the property gives no
      // string list.
      FMemoItems->SetText(list ? list->Text() : value);
      PlaceEditor(FOverlayItems, rect);
      SetControlSize(FOverlayItems, 220, 160);
      FOpenKind = kind;
      break;
    }
  }
  FUpdatingOverlay = false;
}

// The common end of the text, list, font and lines editors. It closes first, so hiding the editor
// cannot commit a second time, then writes the value. ApplyPropertyValue receives only the row, so
// the text has to be in the cell before the call.
void TFrameInspector::CommitEditorValue(const QString& AText) {
  const int row = FEditorRow;
  CloseEditors();
  if (row < 0 || row >= FGridProps->RowCount()) return;
  FGridProps->SetCells(1, row, AText);
  ApplyPropertyValue(row, true);
}

// A click outside the editor commits text and colour. A list, font or lines editor is closed
// without applying, and anchors have been applied already. With no editor open it just hides the
// catcher.
void TFrameInspector::CatcherClick() {
  switch (FOpenKind) {
    case ekText: CommitEditorValue(FOverlayEdit->Text()); break;
    case ekColor: CommitColorEditor(); break;
    default: CloseEditors(); break;
  }
}

// Escape needs no undoing, because typing does not touch the cell or the target before a commit.
void TFrameInspector::OverlayEditKey(bool AEnter) {
  if (FOpenKind != ekText) return;
  if (AEnter)
    CommitEditorValue(FOverlayEdit->Text());
  else
    CloseEditors();
}

void TFrameInspector::OverlayEditExit() {
  // After Enter the value is committed and the editor hidden under the guard, so the exit that
  // follows ends here and the value is written once.
  if (FUpdatingOverlay || FOpenKind != ekText || !FOverlayEdit->Visible()) return;
  CommitEditorValue(FOverlayEdit->Text());
}

void TFrameInspector::ComboChosen() {
  // Lets through only a choice by the user; filling the combo and setting its index in OpenEditor
  // happen under the guard.
  if (FUpdatingOverlay || (FOpenKind != ekList && FOpenKind != ekBoolean)) return;
  const QString item = FOverlayCombo->Selected();
  if (FOverlayCombo->ItemIndex() < 0) return;
  CommitEditorValue(item);
}

// Writes a colour to the cell and the target while the editor stays open. It does not call
// NotifyChanged; that is left to CommitColorEditor, or to CloseEditors when the editor is left
// without a commit.
void TFrameInspector::ApplyColorLive(const QString& AText) {
  TFmxObject* target = FTarget.Get();
  if (FUpdating || !target || FEditorRow < 0 || FEditorRow >= FGridProps->RowCount()) return;
  const QString name = FGridProps->Cells(0, FEditorRow).trimmed();
  if (name.isEmpty()) return;
  const QString value = ColorToText(TextToColor(AText));
  // The host is told once per session, so dragging through fifty colours is announced as one edit.
  // The flag is set before the call, so a nested change does not announce it again.
  if (!FColorLiveUndoTaken) {
    FColorLiveUndoTaken = true;
    FireBeforeEdit();
    // The handler may have changed or freed the target, so the pointer read above is no longer
    // reliable.
    target = FTarget.Get();
    if (!target) return;
  }
  // Marks the cell change as made by code; a nested call of this method returns at its first
  // check.
  FUpdating = true;
  FGridProps->SetCells(1, FEditorRow, value);
  FUpdating = false;
  // A plain name is looked up on the class and set only if published. A dotted path such as
  // Font.Color is resolved through the nested objects.
  if (!name.contains(QLatin1Char('.'))) {
    const TPropertyInfo* p = target->ClassType()->FindProperty(name);
    if (p && p->Visibility == TMemberVisibility::mvPublished) SetPropertyFromText(target, p, value);
  } else {
    SetNestedPropertyFromText(target, name, value);
  }
}

void TFrameInspector::ColorPanelChanged() {
  if (FUpdatingOverlay || FOpenKind != ekColor) return;
  // Keeps the hex field's own events quiet while it follows the panel, so the colour is applied
  // once, below.
  FUpdatingOverlay = true;
  FEdtColorHex->SetText(ColorToText(FOverlayColor->Color()));
  FUpdatingOverlay = false;
  ApplyColorLive(FEdtColorHex->Text());
}

// Enter applies the typed colour but leaves the panel open for more changes; a click outside
// finishes. Escape goes back to the original colour.
void TFrameInspector::ColorHexKey(bool AEnter) {
  if (FOpenKind != ekColor) return;
  if (!AEnter) {
    RevertColorEditor();
    return;
  }
  const TAlphaColor c = TextToColor(FEdtColorHex->Text());
  // Panel and field are brought to the same normalised colour under the guard, so the panel's
  // change event does not apply it a second time.
  FUpdatingOverlay = true;
  FOverlayColor->SetColor(c);
  FEdtColorHex->SetText(ColorToText(c));
  FUpdatingOverlay = false;
  ApplyColorLive(ColorToText(c));
}

void TFrameInspector::CommitColorEditor() {
  if (FOpenKind != ekColor) {
    CloseEditors();
    FColorLiveUndoTaken = false;
    FColorOverlayOriginal.clear();
    return;
  }
  QString text = FEdtColorHex->Text();
  // A blank field stands for the colour the panel shows.
  if (text.trimmed().isEmpty()) text = ColorToText(FOverlayColor->Color());
  if (!text.isEmpty()) ApplyColorLive(text);
  // Must be cleared before CloseEditors, which would otherwise take the session for an uncommitted
  // one and call NotifyChanged in addition to the call below.
  FColorLiveUndoTaken = false;
  FColorOverlayOriginal.clear();
  CloseEditors();
  NotifyChanged();
}

void TFrameInspector::RevertColorEditor() {
  if (FOpenKind == ekColor && !FColorOverlayOriginal.isEmpty()) {
    // Makes ApplyColorLive skip FireBeforeEdit: putting the original back is not a new edit. The
    // flag is cleared again before CloseEditors, so closing does not report a change either.
    FColorLiveUndoTaken = true;
    ApplyColorLive(FColorOverlayOriginal);
  }
  FColorLiveUndoTaken = false;
  FColorOverlayOriginal.clear();
  CloseEditors();
}

void TFrameInspector::AnchorBoxChanged() {
  if (FUpdatingOverlay || FOpenKind != ekAnchors) return;
  // The set is rebuilt from the four boxes each time: boxes 0 and 2 ticked give akLeft and
  // akRight.
  TAnchors a;
  for (int i = 0; i < 4; ++i)
    if (FChkAk[i]->IsChecked()) a.Include(TAnchorKind(i));
  const QString text = AnchorsToText(a);
  if (FEditorRow < 0 || FEditorRow >= FGridProps->RowCount()) return;
  // The cell is updated under the guard because the anchors are set directly below, not through
  // ApplyPropertyValue.
  FUpdating = true;
  FGridProps->SetCells(1, FEditorRow, text);
  FUpdating = false;
  if (dynamic_cast<TControl*>(FTarget.Get())) {
    FireBeforeEdit();
    // Looked up again, since the handler of FireBeforeEdit may have replaced or freed the target.
    if (auto* c = dynamic_cast<TControl*>(FTarget.Get())) {
      c->SetAnchors(TextToAnchors(text));
      NotifyChanged();
    }
  }
}

void TFrameInspector::FontOKClick() {
  if (FOpenKind != ekFont) return;
  // Builds the text form of a font: Arial, 14 and a ticked Bold box give "Arial, 14, Bold".
  // Unticked styles are left out.
  QString text = FCboFontFamily->Selected() + QStringLiteral(", ") + FEdtFontSize->Text().trimmed();
  if (FChkFontBold->IsChecked()) text += QStringLiteral(", Bold");
  if (FChkFontItalic->IsChecked()) text += QStringLiteral(", Italic");
  CommitEditorValue(text);
}

void TFrameInspector::ItemsOKClick() {
  if (FOpenKind != ekLines) return;
  // The memo's whole text, line breaks included, goes to the cell as one string and is applied
  // from there.
  CommitEditorValue(FMemoItems->Text());
}
