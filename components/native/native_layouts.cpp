/*
 * Sizes layouts to their children, reports the size of aligned controls while an update holds
 * alignment back, and builds a menu frame with a scrolling entry list. The fitting layouts let the
 * base class place the children, measure how far those reach, then set their own size; that starts
 * another realign, which the FFitting flag keeps from fitting again. The flow layout also
 * translates its enum settings to and from text and throws on unknown words. The menu frame is a
 * layout made of its own internal parts, and it moves controls loaded into it to the content of
 * its scroll box.
 */
#include "components/native/native_layouts.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/animation.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <cmath>

namespace {
// Alignments that take the control's width from its parent; for all others the control's own width
// stands.
bool StretchesWidth(TAlignLayout a) {
  switch (a) {
    case TAlignLayout::Top:
    case TAlignLayout::Bottom:
    case TAlignLayout::MostTop:
    case TAlignLayout::MostBottom:
    case TAlignLayout::Client:
    case TAlignLayout::Contents: return true;
    default: return false;
  }
}

// The counterpart for height: the side alignments, plus Client and Contents, which appear in both
// lists because they fill both directions.
bool StretchesHeight(TAlignLayout a) {
  switch (a) {
    case TAlignLayout::Left:
    case TAlignLayout::Right:
    case TAlignLayout::MostLeft:
    case TAlignLayout::MostRight:
    case TAlignLayout::Client:
    case TAlignLayout::Contents: return true;
    default: return false;
  }
}
}  // namespace

// Outside an update the stored size is returned. During one the alignment may not have been
// carried out yet, so for a stretching alignment the size is worked out from the parent. The
// control must not be null; without a parent its own size is the answer.
float QvAlignedExtent(const TControl* c, bool horizontal, bool ownStateOnly) {
  const float own = horizontal ? c->Width() : c->Height();
  TFmxObject* parent = c->Parent();
  if (!parent) return own;
  auto* parentControl = dynamic_cast<const TControl*>(parent);
  // With ownStateOnly set, only the control's own update counts; otherwise an update of the parent
  // control does as well. The scroll boxes register Width and Height with false here.
  const bool updating = c->IsUpdating() || (!ownStateOnly && parentControl && parentControl->IsUpdating());
  if (!updating) return own;
  if (!(horizontal ? StretchesWidth(c->Align()) : StretchesHeight(c->Align()))) return own;
  const TBounds& m = *c->Margins();
  const float margins = horizontal ? m.Left() + m.Right() : m.Top() + m.Bottom();
  // On a form only the control's margins come off: a Top control with margins of 10 on each side
  // in a form 400 wide gives 380. The result never goes below 0.
  if (auto* form = dynamic_cast<const TForm*>(parent))
    return std::max(0.0f, (horizontal ? form->Width() : form->Height()) - margins);
  if (parentControl) {
    const TBounds& p = *parentControl->Padding();
    const float padding = horizontal ? p.Left() + p.Right() : p.Top() + p.Bottom();
    // On a control the parent's padding comes off too: width 300, padding 5 and 5, margins 10 and
    // 10 give 270. Siblings aligned in the same parent are not subtracted.
    return std::max(0.0f, (horizontal ? parentControl->Width() : parentControl->Height()) - padding - margins);
  }
  // The parent is neither a form nor a control, so there is no size to derive from.
  return own;
}

// ---- TQvLayout ----

void TQvLayout::SetAutoResize(TQvAutoResizeDirection v) {
  // Choosing a direction realigns at once, so the layout doesn't wait for the next change of a
  // child. Going back to ardNone leaves the size as it last was.
  FAutoResize = v;
  FAutoResizeSelected = v != ardNone;
  if (FAutoResizeSelected) Realign();
}

void TQvLayout::DoRealigned() {
  // The base class has to place the children first, because the fit reads their positions.
  TLayout::DoRealigned();
  if (FAutoResizeSelected && !FFitting) FitToChildren();
}

void TQvLayout::FitToChildren() {
  // The size change realigns the layout again; that realign must not fit once more (a child
  // placed by the layout's size would chase it).
  FFitting = true;
  float right = 0, bottom = 0;
  for (TControl* c : ChildControls()) {
    // Client and Contents children take their size from the layout, so measuring them would only
    // return the layout's present size and keep it from shrinking. Hidden children take up no
    // room.
    if (!c->Visible() || c->Align() == TAlignLayout::Client || c->Align() == TAlignLayout::Contents) continue;
    // The far edge includes the child's right margin: X 10, width 50 and margin 5 reach 65. With
    // no child to measure both extents stay 0.
    right = std::max(right, c->Position()->X() + c->Width() + c->Margins()->Right());
    bottom = std::max(bottom, c->Position()->Y() + c->Height() + c->Margins()->Bottom());
  }
  const TAlignLayout a = Align();
  if (FAutoResize == ardHorizontal && a != TAlignLayout::Left && a != TAlignLayout::Right &&
      a != TAlignLayout::MostLeft && a != TAlignLayout::MostRight)
    SetWidth(right + Padding()->Right());
  if (FAutoResize == ardVertical && a != TAlignLayout::Top && a != TAlignLayout::Bottom &&
      a != TAlignLayout::MostTop && a != TAlignLayout::MostBottom)
    SetHeight(bottom + Padding()->Bottom());
  FFitting = false;
}

// ---- TQvFlowLayout ----

namespace {
// Indexed by the enum's integer value in both directions, so the order of the names must match the
// order of TFlowJustify.
const char* const kJustifyNames[] = {"Left", "Right", "Center", "Justify"};
const char* const kDirectionNames[] = {"LeftToRight", "RightToLeft"};

// Surrounding blanks and letter case are ignored: " center " matches index 2 and gives Center. The
// parameter what only names the property in the error message.
TFlowJustify ParseJustify(const QString& text, const QString& what) {
  const QString t = Trim(text);
  for (int i = 0; i < 4; ++i)
    if (SameText(t, QLatin1String(kJustifyNames[i]))) return TFlowJustify(i);
  // Aliases are accepted on input only; the getters answer from the name table, so they are never
  // read back.
  if (SameText(t, QStringLiteral("L"))) return TFlowJustify::Left;
  if (SameText(t, QStringLiteral("R"))) return TFlowJustify::Right;
  if (SameText(t, QStringLiteral("C"))) return TFlowJustify::Center;
  if (SameText(t, QStringLiteral("Full")) || SameText(t, QStringLiteral("Justified"))) return TFlowJustify::Justify;
  // An empty text ends here too. The exception leaves before the setter's inner call runs, so the
  // property keeps its old value.
  throw EArgumentException(QStringLiteral("Invalid %1 value \"%2\". Use Left, Right, Center, or Justify (aliases: L/R/C, Full/Justified).")
                               .arg(what, t));
}

// Works like ParseJustify, with the full names first and the aliases after them: "rtl" gives
// RightToLeft.
TFlowDirection ParseDirection(const QString& text) {
  const QString t = Trim(text);
  for (int i = 0; i < 2; ++i)
    if (SameText(t, QLatin1String(kDirectionNames[i]))) return TFlowDirection(i);
  for (const char* a : {"LTR", "Left-To-Right", "Left To Right"})
    if (SameText(t, QLatin1String(a))) return TFlowDirection::LeftToRight;
  for (const char* a : {"RTL", "Right-To-Left", "Right To Left"})
    if (SameText(t, QLatin1String(a))) return TFlowDirection::RightToLeft;
  throw EArgumentException(
      QStringLiteral("Invalid FlowDirection value \"%1\". Use LeftToRight or RightToLeft (aliases: LTR/RTL).").arg(t));
}
}  // namespace

// Fits at once, so a new layout already has the height every later realign gives it.
TQvFlowLayout::TQvFlowLayout(TComponent* AOwner) : TFlowLayout(AOwner) { FitHeight(); }

QString TQvFlowLayout::JustifyText() const { return QLatin1String(kJustifyNames[int(Justify())]); }
void TQvFlowLayout::SetJustifyText(const QString& v) { SetJustify(ParseJustify(v, QStringLiteral("Justify"))); }
QString TQvFlowLayout::JustifyLastLineText() const { return QLatin1String(kJustifyNames[int(JustifyLastLine())]); }
void TQvFlowLayout::SetJustifyLastLineText(const QString& v) {
  SetJustifyLastLine(ParseJustify(v, QStringLiteral("JustifyLastLine")));
}
QString TQvFlowLayout::FlowDirectionText() const { return QLatin1String(kDirectionNames[int(FlowDirection())]); }
void TQvFlowLayout::SetFlowDirectionText(const QString& v) { SetFlowDirection(ParseDirection(v)); }

// A realign moves children and a resize can wrap the rows differently, so both overrides fit
// again, each after the base class has done its part.
void TQvFlowLayout::DoRealigned() {
  TFlowLayout::DoRealigned();
  FitHeight();
}

void TQvFlowLayout::Resize() {
  TFlowLayout::Resize();
  FitHeight();
}

// Sets the height to the lowest edge of the visible children plus the bottom padding. A child at Y
// 40 with height 20 and bottom margin 5 reaches 65, and with a bottom padding of 5 the target is
// 70.
void TQvFlowLayout::FitHeight() {
  if (FFitting) return;
  // Starting from the top padding gives a layout without visible children the height of its two
  // paddings rather than 0.
  float bottom = Padding()->Top();
  for (TControl* c : ChildControls())
    if (c->Visible()) bottom = std::max(bottom, c->Position()->Y() + c->Height() + c->Margins()->Bottom());
  const float target = bottom + Padding()->Bottom();
  // Differences of up to half a unit are left alone, so rounding doesn't set off another round of
  // layout: for a target of 70, a height of 70.4 stays.
  if (std::fabs(Height() - target) <= 0.5f) return;
  // The new height realigns and resizes the layout: those must not fit it again.
  FFitting = true;
  SetHeight(target);
  FFitting = false;
}

// ---- TQvVertScrollBox ----

namespace {
// Depth first, each level from the last child to the first.
void FreeTree(TFmxObject* o) {
  while (o->ChildrenCount() > 0) FreeTree(o->Children(o->ChildrenCount() - 1));
  // The loops that call this end only because a deleted object leaves its parent's child list;
  // they read the count afresh on each pass.
  delete o;
}
}  // namespace

// Deletes everything inside the scroll content but keeps the content object itself. Pointers to
// cards held elsewhere are dangling afterwards. The realign comes last, once the content is empty.
void TQvVertScrollBox::ClearCards() {
  TScrollContent* content = Content();
  while (content->ChildrenCount() > 0) FreeTree(content->Children(content->ChildrenCount() - 1));
  RealignContent();
}

// ---- TQvMenuFrame ----

TQvMenuFrame::TQvMenuFrame(TComponent* AOwner) : TQvLayout(AOwner) {
  // The background fills the whole frame and is parented before the menu bar, so the bar lies on
  // top of it. All four parts are owned by the frame.
  FRecBlankSpace = new TqvRectangle(this);
  FRecBlankSpace->SetParent(this);
  FRecBlankSpace->SetAlign(TAlignLayout::Contents);
  FRecBlankSpace->Fill()->SetColor(kBlankSpaceColor);
  FRecBlankSpace->Stroke()->SetKind(TBrushKind::None);
  FMenuBar = new TqvRectangle(this);
  FMenuBar->SetParent(this);
  FMenuBar->SetAlign(TAlignLayout::Left);
  FMenuBar->SetWidth(kMenuBarWidth);
  FMenuBar->Fill()->SetColor(0xFFFFFFFF);
  FMenuBar->Stroke()->SetKind(TBrushKind::None);
  // Entries go into this box, which fills the bar; the bar's width therefore sets the width
  // available to them.
  FVertScrollBox = new TQvVertScrollBox(this);
  FVertScrollBox->SetParent(FMenuBar);
  FVertScrollBox->SetAlign(TAlignLayout::Client);
  FMenuAnimation = new TFloatAnimation(this);
  FMenuAnimation->SetParent(FMenuBar);
  // Matches the Left alignment given to the bar above and the default registered for
  // QvMenuPosition. The three have to change together.
  FMenuPosition = 1;
  // The frame's own parts are not written; the entries in the menu are, as the frame's
  // children (reading puts them back into the menu).
  for (TFmxObject* part : {static_cast<TFmxObject*>(FRecBlankSpace), static_cast<TFmxObject*>(FMenuBar),
                           static_cast<TFmxObject*>(FVertScrollBox), static_cast<TFmxObject*>(FMenuAnimation)})
    SetInternalChild(part);
}

// The base class adds the child to the frame first, and only then is it handed on to the scroll
// content. Outside loading a child stays directly in the frame; AddNewObjectToMenu is the way to
// add an entry from code. The scroll box test covers children added before the constructor has
// created it.
void TQvMenuFrame::DoAddObject(TFmxObject* child) {
  TQvLayout::DoAddObject(child);
  // A control read from form text into the frame is a menu entry.
  if (IsLoading() && FVertScrollBox && dynamic_cast<TControl*>(child) && !IsInternalChild(child))
    child->SetParent(FVertScrollBox->Content());
}

// Only 0 puts the bar at the right; every other value means left. The number is kept as given, so
// setting 5 aligns left and reads back as 5.
void TQvMenuFrame::SetQvMenuPosition(qint32 v) {
  FMenuPosition = v;
  FMenuBar->SetAlign(v != 0 ? TAlignLayout::Left : TAlignLayout::Right);
}

void TQvMenuFrame::Show() { SetVisible(true); }

// Null and objects that are not TFmxObject are ignored without an error, as the cast then gives
// null. Only the parent is changed here, not the owner.
void TQvMenuFrame::AddNewObjectToMenu(TObject* AObject) {
  if (auto* o = dynamic_cast<TFmxObject*>(AObject)) o->SetParent(FVertScrollBox->Content());
}

// ---- registration ----

QV_CLASS(TQvLayout, TLayout)
  QV_NATIVE_CREATE(TQvLayout)
  QV_NATIVE_TAGS(TQvLayout)
  .Property("AutoResize", &TQvLayout::AutoResize, &TQvLayout::SetAutoResize).Published().Default(int(ardNone))
  .Property("Height", &TQvLayout::AlignedHeight, &TControl::SetHeight).Stored(false)
QV_END_CLASS

QV_CLASS(TQvFlowLayout, TFlowLayout)
  QV_NATIVE_CREATE(TQvFlowLayout)
  QV_NATIVE_TAGS(TQvFlowLayout)
  .Property("JustifyText", &TQvFlowLayout::JustifyText, &TQvFlowLayout::SetJustifyText).Published().Stored(false)
  .Property("JustifyLastLineText", &TQvFlowLayout::JustifyLastLineText, &TQvFlowLayout::SetJustifyLastLineText).Published().Stored(false)
  .Property("FlowDirectionText", &TQvFlowLayout::FlowDirectionText, &TQvFlowLayout::SetFlowDirectionText).Published().Stored(false)
QV_END_CLASS

QV_CLASS(TQvVertScrollBox, TVertScrollBox)
  QV_NATIVE_CREATE(TQvVertScrollBox)
  QV_NATIVE_TAGS(TQvVertScrollBox)
  .Property("Width", [](const TQvVertScrollBox& b) { return QvAlignedExtent(&b, true, false); }, &TControl::SetWidth).Stored(false)
  .Property("Height", [](const TQvVertScrollBox& b) { return QvAlignedExtent(&b, false, false); }, &TControl::SetHeight).Stored(false)
  .Method("ClearCards", &TQvVertScrollBox::ClearCards)
QV_END_CLASS

QV_CLASS(TQvHorzScrollBox, THorzScrollBox)
  QV_NATIVE_CREATE(TQvHorzScrollBox)
  QV_NATIVE_TAGS(TQvHorzScrollBox)
  .Property("Width", [](const TQvHorzScrollBox& b) { return QvAlignedExtent(&b, true, false); }, &TControl::SetWidth).Stored(false)
  .Property("Height", [](const TQvHorzScrollBox& b) { return QvAlignedExtent(&b, false, false); }, &TControl::SetHeight).Stored(false)
QV_END_CLASS

QV_CLASS(TQvMenuFrame, TQvLayout)
  QV_NATIVE_CREATE(TQvMenuFrame)
  .Property("QvMenuPosition", &TQvMenuFrame::QvMenuPosition, &TQvMenuFrame::SetQvMenuPosition).Published().Default(1)
  .Property("RecBlankSpace", &TQvMenuFrame::RecBlankSpace, nullptr)
  .Property("VertScrollBox", &TQvMenuFrame::VertScrollBox, nullptr)
  .Property("MenuBar", &TQvMenuFrame::MenuBar, nullptr)
  .Property("MenuAnimation", &TQvMenuFrame::MenuAnimation, nullptr)
  .Method("Show", &TQvMenuFrame::Show)
  .Method("CloseMenuBar", &TQvMenuFrame::CloseMenuBar)
  .Method("AddNewObjectToMenu", &TQvMenuFrame::AddNewObjectToMenu).Params({"AObject"})
QV_END_CLASS
