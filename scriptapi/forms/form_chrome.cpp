/*
 * Gives a form's top bar its look and keeps the bar at the top edge. Buttons lose the face their
 * style gives them and carry a plate and an icon as named children instead; later passes find
 * these by name and reuse them, and each style lookup strips the new style parts again. The layout
 * side finds the spacer, bar and back button by component name, turns the safe-area insets into
 * form padding and then pins the bar below the spacer.
 */
#include "scriptapi/forms/form_chrome.h"

#include "components/forms/chrome_icons.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <algorithm>

namespace {

// Searches direct children only. The first child with the name decides: if it is of another type
// the result is null and the search goes no further.
template <class T>
T* NamedChild(TFmxObject* parent, const QString& name) {
  for (int i = 0; i < parent->ChildrenCount(); ++i)
    if (parent->Children(i)->Name() == name) return dynamic_cast<T*>(parent->Children(i));
  return nullptr;
}

void FreeNamedChild(TFmxObject* parent, const QString& name) {
  // Runs backwards because freeing a child takes it out of the list. Going forwards, freeing child
  // 1 would move child 2 into its place and the loop would step over it.
  for (int i = parent->ChildrenCount() - 1; i >= 0; --i)
    if (parent->Children(i)->Name() == name) TObject::Free(parent->Children(i));
}

// Can be applied again to the same button: the named children are reused and all their settings
// written anew. The style handler must be in place before the style lookup at the end, which
// relies on it.
void ApplyButtonChrome(TButton* button, bool isBack) {
  button->SetCanFocus(false);
  button->SetWidth(TQvFormChrome::kChromeButtonWidth);
  // The sides are left, top, right, bottom, so only the menu button keeps a distance on its right.
  button->Margins()->SetAll(0, TQvFormChrome::kChromeButtonMargin, isBack ? 0 : TQvFormChrome::kMenuRightMargin,
                            TQvFormChrome::kChromeButtonMargin);
  button->SetText(QString());
  // An empty set takes no text setting from the style; the button's own values hold.
  button->SetStyledSettings(TStyledSettings{});
  button->SetControlType(TControlType::Styled);
  button->OnApplyStyleLookup = TNotifyEvent::Make(QvClassMethodData(), [](void*, TObject* s) {
    TQvFormChrome::ChromeButtonApplyStyleLookup(s);
  });
  FreeNamedChild(button, QStringLiteral("ChromeGlyph"));

  // The button owns the plate, so the plate goes when the button does. Looking it up first keeps
  // repeated calls from stacking circles.
  auto* plate = NamedChild<TCircle>(button, QStringLiteral("ChromePlate"));
  if (!plate) {
    plate = new TCircle(button);
    plate->SetParent(button);
    plate->SetName(QStringLiteral("ChromePlate"));
  }
  // Lets clicks through to the button below; the icon does the same.
  plate->SetHitTest(false);
  plate->SetAlign(TAlignLayout::Center);
  plate->SetWidth(TQvFormChrome::kPlateSize);
  plate->SetHeight(TQvFormChrome::kPlateSize);
  // Leaves the plate painting nothing, also when a reused one had been given a brush since.
  plate->Stroke()->SetKind(TBrushKind::None);
  plate->Fill()->SetKind(TBrushKind::None);

  auto* icon = NamedChild<TImage>(button, QStringLiteral("ChromeIcon"));
  if (!icon) {
    icon = new TImage(button);
    icon->SetParent(button);
    icon->SetName(QStringLiteral("ChromeIcon"));
  }
  icon->SetHitTest(false);
  icon->SetAlign(TAlignLayout::Center);
  icon->SetWidth(TQvFormChrome::kIconBoxSize);
  icon->SetHeight(TQvFormChrome::kIconBoxSize);
  icon->SetWrapMode(TImageWrapMode::Fit);
  icon->Margins()->SetAll(0, 0, 0, 0);
  if (isBack)
    QvFormChromeIcons::MakeBackIcon(icon->Bitmap(), TQvFormChrome::kIconColor);
  else
    QvFormChromeIcons::MakeMoreIcon(icon->Bitmap(), TQvFormChrome::kIconColor);
  // Keeps the icon above the plate, whichever of the two was created first.
  icon->BringToFront();
  // Looks the style up again: the look's parts are made anew (the handler is set, so they are
  // wanted) and the handler strips them, so the button shows no face of its own, only the
  // plate and the icon.
  button->SetStyleLookup(QString());
  // The empty name set just before makes this a change of value even when the button already had
  // this style.
  button->SetStyleLookup(QStringLiteral("buttonstyle"));
}

// Blanks and hides everything under parent, at all depths. The top flag is true only for the
// button's direct children, where the icon and the plate are left out.
void StripStyleChildren(TFmxObject* parent, bool top) {
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    TFmxObject* child = parent->Children(i);
    const QString name = child->Name();
    const bool keep = name == QLatin1String("ChromeIcon") || name == QLatin1String("ChromePlate");
    // Skips the child's whole subtree as well. Deeper down, a child with one of these names loses
    // its brushes but stays visible.
    if (top && keep) continue;
    if (auto* shape = dynamic_cast<TShape*>(child)) {
      shape->Fill()->SetKind(TBrushKind::None);
      shape->Stroke()->SetKind(TBrushKind::None);
    }
    if (auto* control = dynamic_cast<TControl*>(child); control && !keep) control->SetVisible(false);
    StripStyleChildren(child, false);
  }
}

}  // namespace

// Each part may be null and is then left out.
void TQvFormChrome::ApplyFormTopBarChrome(TRectangle* topBar, TButton* back, TButton* menu, TText* title) {
  if (topBar) {
    topBar->SetAlign(TAlignLayout::MostTop);
    topBar->SetHeight(kTopBarHeight);
    topBar->SetHitTest(false);
    topBar->Fill()->SetKind(TBrushKind::Solid);
    // Colour 0 has zero alpha, so the solid fill shows nothing and the form's background stays
    // visible.
    topBar->Fill()->SetColor(0);
    topBar->Stroke()->SetKind(TBrushKind::None);
    topBar->Stroke()->SetThickness(1);
    topBar->SetXRadius(0);
    topBar->SetYRadius(0);
    topBar->SetSides(TSides{TSide::Bottom});
    FreeNamedChild(topBar, QStringLiteral("ChromeShadow"));
  }
  if (back) {
    back->SetAlign(TAlignLayout::MostLeft);
    ApplyButtonChrome(back, true);
  }
  if (menu) {
    menu->SetAlign(TAlignLayout::MostRight);
    ApplyButtonChrome(menu, false);
    // Has to follow ApplyButtonChrome, which sets the width to kChromeButtonWidth; hidden and at
    // width 0, the menu button takes no room in the bar.
    menu->SetVisible(false);
    menu->SetWidth(0);
  }
  if (title) {
    title->SetAlign(TAlignLayout::Client);
    title->SetVisible(false);
    title->SetHitTest(false);
  }
}

void TQvFormChrome::ChromeButtonApplyStyleLookup(TObject* sender) {
  if (auto* button = dynamic_cast<TButton*>(sender)) StripStyleChildren(button, true);
}

void TQvFormChrome::PinFormChromeToTop(TForm* form) {
  if (!form) return;
  // A form that reports no top bar volume lays out its own chrome, and nothing below touches it.
  // One that reports a volume is pinned like other forms.
  if (auto* volume = dynamic_cast<IQvTopBarVolumeForm*>(form); volume && !volume->TopBarVolume()) {
    volume->ApplyVolumeChrome();
    return;
  }
  TComponent* spacerC = form->FindComponent(QStringLiteral("QvSafeAreaTopSpacer"));
  TRectangle* spacer = nullptr;
  if (spacerC) {
    spacer = dynamic_cast<TRectangle*>(spacerC);
    // A missing spacer is accepted, but a component of that name with another type raises; the bar
    // is treated the same way.
    if (!spacer) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    spacer->SetAlign(TAlignLayout::MostTop);
    spacer->Position()->SetY(0);
  }
  TComponent* barC = form->FindComponent(QStringLiteral("LytTopBar"));
  if (!barC) return;
  auto* bar = dynamic_cast<TRectangle*>(barC);
  if (!bar) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  bar->SetAlign(TAlignLayout::MostTop);
  bar->SetHeight(kTopBarHeight);
  // A visible spacer of height 24 puts the bar at 24; a hidden or missing one puts it at 0,
  // whatever height the hidden one has.
  bar->Position()->SetY(spacer && spacer->Visible() ? spacer->Height() : 0);
  if (auto* back = dynamic_cast<TControl*>(form->FindComponent(QStringLiteral("BtnGoBack")))) {
    // Moves the button only when it sits elsewhere, so repeated pinning does not reparent it.
    if (back->Parent() != bar) back->SetParent(bar);
    back->SetAlign(TAlignLayout::MostLeft);
  }
}

// The form must not be null. The form owns the spacer, and the name is what the other methods find
// it by. A spacer already there is reset as well: height 0 and hidden.
TRectangle* TQvFormChrome::EnsureSafeAreaSpacer(TForm* form) {
  auto* spacer = dynamic_cast<TRectangle*>(form->FindComponent(QStringLiteral("QvSafeAreaTopSpacer")));
  if (!spacer) {
    spacer = new TRectangle(form);
    spacer->SetName(QStringLiteral("QvSafeAreaTopSpacer"));
    spacer->SetParent(form);
  }
  spacer->SetAlign(TAlignLayout::MostTop);
  spacer->SetHeight(0);
  spacer->SetHitTest(false);
  spacer->Fill()->SetKind(TBrushKind::Solid);
  spacer->Fill()->SetColor(kSpacerColor);
  spacer->Stroke()->SetKind(TBrushKind::None);
  spacer->SetVisible(false);
  return spacer;
}

void TQvFormChrome::ApplyScriptFormSafeAreaInsets(TForm* form, const TRectF& insets) {
  if (!form) return;
  if (auto* spacer = dynamic_cast<TRectangle*>(form->FindComponent(QStringLiteral("QvSafeAreaTopSpacer")))) {
    spacer->SetAlign(TAlignLayout::MostTop);
    spacer->SetHeight(0);
    // The height was just set to 0, so this hides the spacer and the pinning below puts the bar at
    // 0.
    spacer->SetVisible(spacer->Height() > 0);
  }
  // Negative insets count as 0: a left inset of -3 gives 0, one of 12 stays 12. The top padding is
  // always 0; insets.Top is not used.
  form->Padding()->SetAll(std::max(0.0f, float(insets.Left)), 0, std::max(0.0f, float(insets.Right)),
                          std::max(0.0f, float(insets.Bottom)));
  // Comes last because it reads the spacer's visibility and height.
  PinFormChromeToTop(form);
}

// Ends one update level per control in a pass, a parent before its children. Objects that are not
// controls are still walked through to reach controls below them.
void TQvFormChrome::EndUpdateRecursive(TFmxObject* object) {
  if (!object) return;
  if (auto* c = dynamic_cast<TControl*>(object); c && c->IsUpdating()) c->EndUpdate();
  for (int i = 0; i < object->ChildrenCount(); ++i) EndUpdateRecursive(object->Children(i));
}
