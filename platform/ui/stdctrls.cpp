/*
 * Gives the standard controls their look and behaviour, from labels and buttons to sliders and
 * pictures, and registers them with their properties at the end. A styled control may own a tree
 * of look parts: Relook frees the old ones, resolves a style by name and builds new ones, while
 * FApplying blocks re-entry. Text controls copy their text and merged settings into the part named
 * "text"; without parts, most controls paint a plain look themselves. Setters store the new state
 * first, then sync the parts, repaint and raise events, so handlers see the finished state.
 */
#include "platform/ui/stdctrls.h"

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/canvas.h"
#include "platform/ui/shapes.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <QPainterPath>

#include <algorithm>
#include <functional>
#include <utility>
#include <cmath>

using namespace QvLook;

// ---- TStyledControl ----

void TStyledControl::SetStyleLookup(const QString& v) {
  // Setting the same name again is no reload; ApplyStyleLookup is the call that rebuilds an
  // unchanged look.
  if (v == FStyleLookup) return;
  FStyleLookup = v;
  // A look that had its parts keeps having them.
  Relook(HasStyleParts() || PartsWanted());
}

// Builds the fallback look name from the class name without its leading T, in lower case:
// TSpeedButton gives "speedbuttonstyle".
QString TStyledControl::DefaultStyleLookupName() const {
  QString n = ClassType()->Name();
  if (n.startsWith(QLatin1Char('T'))) n = n.mid(1);
  return n.toLower() + QStringLiteral("style");
}

// Works like DefaultStyleLookupName but keeps the case and appends the control type: TButton gives
// "Button-style", or "Button-native" for the Platform type.
QString TStyledControl::DefinePresentationName() const {
  QString n = ClassType()->Name();
  if (n.startsWith(QLatin1Char('T'))) n = n.mid(1);
  return n + QLatin1Char('-') + (FControlType == TControlType::Platform ? QStringLiteral("native") : QStringLiteral("style"));
}

// Nothing is cached, so the handler runs on each read of the name. The const_cast is there only
// because the event wants a non-const sender.
QString TStyledControl::PresentationName() const {
  QString name = DefinePresentationName();
  OnPresentationNameChoosing.Invoke(const_cast<TStyledControl*>(this), name);
  return name;
}

// Searches the children depth first, ignoring case, and returns the first match, or null. A search
// that finds nothing may build the look parts as a side effect, although the method is const.
TFmxObject* TStyledControl::FindStyleResource(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  std::function<TFmxObject*(const TFmxObject*)> find = [&](const TFmxObject* o) -> TFmxObject* {
    for (int i = 0; i < o->ChildrenCount(); ++i) {
      TFmxObject* c = o->Children(i);
      if (auto* ctl = dynamic_cast<TControl*>(c); ctl && ctl->StyleName().compare(name, Qt::CaseInsensitive) == 0) return c;
      if (TFmxObject* deeper = find(c)) return deeper;
    }
    return nullptr;
  };
  // A part of that name put there by hand is the answer; else the look's parts are made.
  if (TFmxObject* found = find(this)) return found;
  // Building parts can't help if they exist already, as the search above has covered them. During
  // a Relook it would re-enter the build, and a control that doesn't paint parts has no use for
  // them.
  if (HasStyleParts() || FApplying || !PaintsStyleParts()) return nullptr;
  const_cast<TStyledControl*>(this)->NeedStyleLookup();
  return find(this);
}

namespace {
// Null when the control is on no form yet, or when the form's StyleBook is unset or of another
// class.
const TStyleBook* FormStyleBook(const TControl* c) {
  const TForm* form = c->ParentForm();
  return form ? dynamic_cast<const TStyleBook*>(form->StyleBook()) : nullptr;
}
}  // namespace

// Tries the control's resource name first and its class default second, each in the form's book
// before the built-in styles. A built-in style of the resource name therefore beats a book entry
// for the class default. The result is a copy, so the caller doesn't depend on the book staying
// alive.
TStyleDescription TStyledControl::ResolveStyle() const {
  const TStyleBook* book = FormStyleBook(this);
  for (const QString& name : {ResourceName(), DefaultStyleLookupName()}) {
    if (book)
      if (const TStyleDescription* d = book->Style(name)) return *d;
    if (const TStyleDescription* d = QvStyles::Builtin(name)) return *d;
  }
  // The last resort, so that a caller gets a usable description even when neither name is known.
  return QvStyles::PlainStyle(DefaultStyleLookupName());
}

// Parts cost controls, so they are made up front only if someone would notice: an
// OnApplyStyleLookup handler that may look for them, or a style book that defines this very
// resource name. Other controls paint their plain look until NeedStyleLookup asks for parts.
bool TStyledControl::PartsWanted() const {
  if (OnApplyStyleLookup.Assigned() && PaintsStyleParts()) return true;
  const TStyleBook* book = FormStyleBook(this);
  return book && book->Style(ResourceName());
}

// Makes the parts once; a no-op when they exist or are just being made.
void TStyledControl::NeedStyleLookup() {
  if (!HasStyleParts() && !FApplying) Relook(true);
}

// Unlike NeedStyleLookup, this rebuilds parts that exist, so pointers to old parts are invalid
// afterwards. A handler of OnApplyStyleLookup may call it without starting an endless loop.
void TStyledControl::ApplyStyleLookup() {
  if (!FApplying) Relook(true);
}

// The one place where parts are replaced. The order matters: old parts go first, StylePartsMade
// lets subclasses set up the new ones, and only then do the hooks and the event run, so a handler
// finds a complete look. With makeParts false the hooks and the event still run, on a control
// without parts.
void TStyledControl::Relook(bool makeParts) {
  // The rollback restores the previous value rather than false, so a nested Relook from
  // SetStyleLookup doesn't lift the outer call's guard early.
  QScopedValueRollback<bool> guard(FApplying, true);
  FreeStyleParts();
  // A control being destroyed gets no new parts, since they would be created in an owner that is
  // going away.
  if (makeParts && !ComponentState().Contains(csDestroying)) {
    FParts = MakeStyleParts(this, ResolveStyle());
    StylePartsMade();
  }
  StyleLookupChanged();
  OnApplyStyleLookup.Invoke(this);
  StyleApplied();
  Repaint();
}

void TStyledControl::FreeStyleParts() {
  // Taken out of the list first: freeing one tells Notification, which forgets it.
  const QList<TControl*> parts = std::exchange(FParts, {});
  // The loop walks the local list, so Notification can edit FParts meanwhile without disturbing
  // it.
  for (TControl* c : parts) delete c;
}

// A part may also be freed by someone else. Dropping it here keeps painting, placing and
// FreeStyleParts from using a dangling pointer.
void TStyledControl::Notification(TComponent* AComponent, TOperation operation) {
  // Compared as components: the part may be half destroyed already.
  if (operation == opRemove && !FParts.isEmpty())
    FParts.removeIf([AComponent](TControl* c) { return static_cast<TComponent*>(c) == AComponent; });
  TControl::Notification(AComponent, operation);
}

// Parts are placed again for the new size before the base class reacts to the change.
void TStyledControl::Resize() {
  if (HasStyleParts()) PlaceStyleParts(this, FParts);
  TControl::Resize();
}

// ParentChanged holds back during loading, so the look is made here, once the base has finished
// its own loading step. Parts that something already asked for are kept.
void TStyledControl::Loaded() {
  TControl::Loaded();
  if (!HasStyleParts() && PartsWanted()) ApplyStyleLookup();
}

// Only a style book entry triggers the build here; an assigned OnApplyStyleLookup handler alone
// does not, unlike in PartsWanted. Leaving a form (no parent), loading and destruction are
// skipped.
void TStyledControl::ParentChanged() {
  TControl::ParentChanged();
  // Joining a form whose style book defines the look.
  if (!HasStyleParts() && !FApplying && Parent() && !ComponentState().Contains(csDestroying) &&
      !ComponentState().Contains(csLoading))
    if (const TStyleBook* book = FormStyleBook(this); book && book->Style(ResourceName())) ApplyStyleLookup();
}

// Reports a change in a part to its host. Changes made while Relook runs are ignored, because the
// parts are still being set up and the control repaints at the end anyway. A null host, or one
// that isn't a styled control, is ignored too.
void NotifyStylePartChanged(TControl* host) {
  if (auto* s = dynamic_cast<TStyledControl*>(host); s && s->HasStyleParts() && !s->FApplying) s->StylePartChanged();
}

// The leading :: selects the free function; without it the name would find this member instead.
void TStyledControl::PaintStyleParts(QPainter& painter) const { ::PaintStyleParts(painter, FParts); }

// Hands the state down the whole tree. The walk goes on below controls that are not style parts
// themselves, since a part may sit inside a plain container.
void TStyledControl::ApplyPartsState(bool pressed, bool focused) {
  std::function<void(TControl*)> apply = [&](TControl* c) {
    if (auto* p = dynamic_cast<IStylePart*>(c)) p->ApplyState(pressed, focused);
    for (TControl* child : c->ChildControls()) apply(child);
  };
  for (TControl* c : FParts) apply(c);
}

// ---- TTextControl ----

TTextControl::TTextControl(TComponent* AOwner) : TStyledControl(AOwner), FTextSettings(std::make_unique<TTextSettings>()) {
  // A change made directly on the settings object, such as a new font colour, takes the same path
  // as SetText: first the part, then the subclass's reaction.
  FTextSettings->OnChanged = [this] {
    SyncTextPart();
    TextChanged();
  };
}

TTextControl::~TTextControl() = default;

// The part is synced before TextChanged, so an override that measures or repaints there works with
// the new text.
void TTextControl::SetText(const QString& v) {
  if (v == FText) return;
  FText = v;
  SyncTextPart();
  TextChanged();
}

void TTextControl::SetStyledSettings(TStyledSettings v) {
  FStyledSettings = v;
  SyncTextPart();
  TextChanged();
}

// Copies text and settings into the first part, depth first, that is a TText, a style part and
// named "text" in any case. Without such a part nothing happens. Paint methods call it as well,
// which picks up changes that don't come through a setter here, such as the enabled state.
void TTextControl::SyncTextPart() {
  if (!HasStyleParts()) return;
  TText* part = nullptr;
  std::function<void(TControl*)> find = [&](TControl* c) {
    // Ends the remaining recursion once a part is found, so the first match wins.
    if (part) return;
    if (auto* t = dynamic_cast<TText*>(c); t && dynamic_cast<IStylePart*>(c) &&
                                           t->StyleName().compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
      part = t;
    for (TControl* child : c->ChildControls()) find(child);
  };
  for (TControl* c : StyleParts()) find(c);
  if (!part) return;
  const auto s = ResultingTextSettings();
  // The settings object is a private copy, so greying it for a disabled control leaves the user's
  // own colour untouched.
  if (!AbsoluteEnabled()) s->SetFontColor(kDisabledText);
  // Assigned only on a difference: this runs during painting, where rewriting equal settings would
  // be needless work and could set off change notices.
  if (!part->TextSettings()->Equals(*s)) part->TextSettings()->Assign(s.get());
  part->SetText(FText);
}

// Merges the settings in layers, later ones over earlier ones: the control's own, the subclass's
// style, then the style book's entry for the resource name. The last step gets the control's own
// settings again together with StyledSettings, which decide between own and styled values. The
// caller owns the result and may alter it.
std::unique_ptr<TTextSettings> TTextControl::ResultingTextSettings() const {
  auto s = std::make_unique<TTextSettings>();
  s->Assign(FTextSettings.get());
  StyleTextSettings(*s);
  if (const TForm* form = ParentForm())
    if (const auto* book = dynamic_cast<const TStyleBook*>(form->StyleBook()))
      if (const TTextSettings* styled = book->StyleTextSettings(ResourceName())) s->Assign(styled);
  s->AssignNoStyled(FTextSettings.get(), FStyledSettings);
  return s;
}

// Draws the raw text without parts. An override colour of 0 means none; any other value wins even
// over the disabled colour.
void TTextControl::PaintText(QPainter& painter, const QRectF& r, TAlphaColor colorOverride) const {
  const auto rs = ResultingTextSettings();
  const TTextSettings& s = *rs;
  TCanvas canvas(&painter, Width(), Height());
  canvas.Font()->Assign(s.Font());
  canvas.Fill()->SetKind(TBrushKind::Solid);
  canvas.Fill()->SetColor(colorOverride ? colorOverride : AbsoluteEnabled() ? s.FontColor() : kDisabledText);
  canvas.FillText(TRectF::FromQt(r), FText, s.WordWrap(), 1, TFillTextFlags{}, s.HorzAlign(), s.VertAlign(), s.Trimming());
}

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TTextControl(AOwner) {
  SetBounds(0, 0, 120, 17);
  Size()->SetPlatformDefault(true);
  // The registration below publishes HitTest with the default false to match this; change both
  // together.
  SetHitTest(false);
}

void TLabel::SetAutoSize(bool v) {
  FAutoSize = v;
  TextChanged();
}

// With AutoSize and word wrap the width stays and only the height follows the text. Without wrap
// both follow, measured against a limit of 1e6 that no normal line reaches. Sizes are rounded up
// so that no glyph edge is lost: a text of 53.2 by 16.1 gives a label of 54 by 17.
void TLabel::TextChanged() {
  if (FAutoSize) {
    const auto s = ResultingTextSettings();
    const bool wrap = s->WordWrap();
    const TTextLayoutResult lay = LayoutText(s->Font()->ToQFont(), TRectF(0, 0, wrap ? Width() : 1e6f, 1e6f), Text(), wrap,
                                             TTextAlign::Leading, TTextAlign::Leading);
    SetBounds(Position()->X(), Position()->Y(), wrap ? Width() : std::ceil(lay.Bounds.Width()), std::ceil(lay.Bounds.Height()));
  }
  Repaint();
}

// With parts, the "text" part draws the text, so PaintText must not run as well or the text would
// appear twice.
void TLabel::Paint(QPainter& painter) {
  if (HasStyleParts()) {
    SyncTextPart();
    PaintStyleParts(painter);
    return;
  }
  PaintText(painter, LocalRect());
}

// ---- buttons ----

TCustomButton::TCustomButton(TComponent* AOwner) : TTextControl(AOwner) {
  SetBounds(0, 0, 80, 22);
  Size()->SetPlatformDefault(true);
  TextSettings()->SetHorzAlign(TTextAlign::Center);
}

// Has no check for an equal value, so the parts get the state and the control repaints on each
// call.
void TCustomButton::SetIsPressed(bool v) {
  FIsPressed = v;
  SyncState();
  Repaint();
}

// Two sources make a button look pressed: FDown while the mouse holds it and FIsPressed for a
// lasting state. They are kept apart so that releasing the mouse doesn't clear a button that stays
// pressed.
void TCustomButton::SyncState() {
  if (HasStyleParts()) ApplyPartsState(FDown || FIsPressed, IsFocused());
}

// Fresh parts know nothing of the current state, so a button relooked while pressed or focused
// passes it on at once.
void TCustomButton::StylePartsMade() {
  TTextControl::StylePartsMade();
  SyncState();
}

void TCustomButton::DoEnter() {
  TTextControl::DoEnter();
  SyncState();
}

void TCustomButton::DoExit() {
  TTextControl::DoExit();
  SyncState();
}

// The toggle comes before the base Click, so a click handler already sees the new IsPressed. The
// modal result goes to the form last and is read only then, so a handler can still change it.
void TCustomButton::Click() {
  if (!Enabled()) return;
  if (FStaysPressed) SetIsPressed(!FIsPressed);
  TTextControl::Click();
  if (FModalResult != mrNone)
    if (TForm* f = ParentForm()) f->SetModalResult(FModalResult);
}

void TCustomButton::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  // The pressed look is set before the base call, so mouse handlers run with the button already
  // down.
  if (b == mbLeft) FDown = true, SyncState(), Repaint();
  TTextControl::MouseDown(b, s, x, y);
}

void TCustomButton::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  if (b == mbLeft) FDown = false, SyncState(), Repaint();
  TTextControl::MouseUp(b, s, x, y);
}

// When a drag takes over the press, FDown is cleared here; otherwise the button would stay drawn
// as pressed until a left MouseUp reached it.
void TCustomButton::PressTakenByDrag() {
  TTextControl::PressTakenByDrag();
  FDown = false;
  SyncState();
  Repaint();
}

// The base runs first, so a key it clears no longer clicks the button. Space is accepted as a key
// code or as a character, and both are zeroed before Click to mark the key as used.
void TCustomButton::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TTextControl::KeyDown(key, keyChar, shift);
  if (key == VirtualKeys::vkReturn || key == VirtualKeys::vkSpace || keyChar == QLatin1Char(' ')) {
    key = 0;
    keyChar = QChar(0);
    Click();
  }
}

void TCustomButton::Paint(QPainter& painter) {
  if (HasStyleParts()) {
    SyncTextPart();
    PaintStyleParts(painter);
    return;
  }
  const bool down = FDown || FIsPressed;
  // The transparent style leaves out the face and draws only the text. Otherwise the half-pixel
  // inset keeps the outline inside the bounds: at the default 80 by 22 it runs from 0.5 to 79.5
  // across.
  if (ResourceName() != QLatin1String("transparentstyle"))
    FillRound(painter, LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 3, down ? kFacePressed : kFace,
              IsFocused() ? kAccent : kBorder);
  PaintText(painter, LocalRect().adjusted(4, 0, -4, 0));
}

TButton::TButton(TComponent* AOwner) : TCustomButton(AOwner) { SetCanFocus(true); }

// The base comes first and may use up the key. A Default button answers Return and a Cancel button
// Escape, without needing the focus for it.
void TButton::DialogKey(quint16& key, TShiftState shift) {
  TCustomButton::DialogKey(key, shift);
  if ((FDefault && key == VirtualKeys::vkReturn) || (FCancel && key == VirtualKeys::vkEscape)) {
    key = 0;
    Click();
  }
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TCustomButton(AOwner) {}

// Runs after the base has toggled the state, so only a button that ended up pressed releases the
// others. The group is limited to direct children of the same parent with an equal, non-empty
// GroupName. With A down, a click on B presses B, then releases A; a second click on B leaves none
// down. Setting IsPressed from code releases nobody.
void TSpeedButton::Click() {
  TCustomButton::Click();
  if (!FGroupName.isEmpty() && IsPressed())
    if (TControl* p = ParentControl())
      for (int i = 0; i < p->ChildrenCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(p->Children(i)); b && b != this && b->FGroupName == FGroupName)
          b->SetIsPressed(false);
}

// ---- check controls ----

TCheckControl::TCheckControl(TComponent* AOwner) : TTextControl(AOwner) {
  SetCanFocus(true);
  SetBounds(0, 0, 120, 19);
  Size()->SetPlatformDefault(true);
}

// An equal value returns early, so DoChange runs only on a real change, with the new value already
// in place.
void TCheckControl::SetIsChecked(bool v) {
  if (v == FIsChecked) return;
  FIsChecked = v;
  Repaint();
  DoChange();
}

// The state flips before the base Click, so the change event comes ahead of the click event and
// both see the new state.
void TCheckControl::Click() {
  if (!Enabled()) return;
  SetIsChecked(!FIsChecked);
  TTextControl::Click();
}

// Unlike a button, a check control reacts to space only and leaves Return for others.
void TCheckControl::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TTextControl::KeyDown(key, keyChar, shift);
  if (key == VirtualKeys::vkSpace || keyChar == QLatin1Char(' ')) {
    key = 0;
    keyChar = QChar(0);
    Click();
  }
}

TCheckBox::TCheckBox(TComponent* AOwner) : TCheckControl(AOwner) {}

void TCheckBox::Paint(QPainter& painter) {
  const bool parts = HasStyleParts();
  if (parts) SyncTextPart(), PaintStyleParts(painter);
  // The mark is a 16-unit square centred vertically. At the default height of 19, y is 1.5 and the
  // box spans 2 to 17. It is painted over the style parts, which therefore supply only the
  // surroundings and the text.
  const float s = 16, y = (Height() - s) / 2;
  const QRectF box(1.5, y + 0.5, s - 1, s - 1);
  FillRound(painter, box, 2, IsChecked() ? kAccent : 0xFFFFFFFF, IsChecked() ? kAccent : kBorder);
  if (IsChecked()) {
    QPainterPath tick;
    tick.moveTo(box.left() + 3.5, box.center().y());
    tick.lineTo(box.left() + 6.5, box.bottom() - 4);
    tick.lineTo(box.right() - 3, box.top() + 4);
    painter.strokePath(tick, QPen(Qt::white, 2));
  }
  // The text starts at 22, that is the 16 of the mark plus a gap of 6. With parts, the "text" part
  // has drawn it already.
  if (!parts) PaintText(painter, LocalRect().adjusted(s + 6, 0, 0, 0));
}

TRadioButton::TRadioButton(TComponent* AOwner) : TCheckControl(AOwner) {}

// Checking a button first unchecks the rest of its group, so two are never checked at once, though
// for a moment none may be. Each button that goes off raises its own change before this one does.
// Unchecking leaves the others alone.
void TRadioButton::SetIsChecked(bool v) {
  if (v == IsChecked()) return;
  if (v) {
    // The others of the group on the same form (or under the same root) go off.
    TControl* root = this;
    while (root->ParentControl()) root = root->ParentControl();
    // Visits the whole control tree below the root, so a group may span several panels. An empty
    // GroupName counts as a group too: radio buttons without a name under one root exclude each
    // other.
    std::function<void(TControl*)> walk = [&](TControl* c) {
      for (int i = 0; i < c->ChildrenCount(); ++i)
        if (auto* k = dynamic_cast<TControl*>(c->Children(i))) {
          // Comparing with this keeps the button from being touched before its own change below.
          if (auto* r = dynamic_cast<TRadioButton*>(k); r && r != this && r->FGroupName == FGroupName && r->IsChecked())
            r->TCheckControl::SetIsChecked(false);
          walk(k);
        }
    };
    walk(root);
  }
  TCheckControl::SetIsChecked(v);
}

// Sets rather than toggles, so clicking a checked radio button can't uncheck it. It calls
// TTextControl::Click because TCheckControl::Click would toggle. The click event still comes when
// nothing changed.
void TRadioButton::Click() {
  if (!Enabled()) return;
  SetIsChecked(true);
  TTextControl::Click();
}

void TRadioButton::Paint(QPainter& painter) {
  const bool parts = HasStyleParts();
  if (parts) SyncTextPart(), PaintStyleParts(painter);
  const float s = 16, y = (Height() - s) / 2;
  const QRectF box(1.5, y + 0.5, s - 1, s - 1);
  QPainterPath ring;
  ring.addEllipse(box);
  painter.fillPath(ring, Qt::white);
  painter.strokePath(ring, QPen(ToQColor(IsChecked() ? kAccent : kBorder), 1));
  if (IsChecked()) {
    QPainterPath dot;
    dot.addEllipse(box.adjusted(4, 4, -4, -4));
    painter.fillPath(dot, ToQColor(kAccent));
  }
  if (!parts) PaintText(painter, LocalRect().adjusted(s + 6, 0, 0, 0));
}

TSwitch::TSwitch(TComponent* AOwner) : TCheckControl(AOwner) {
  SetBounds(0, 0, 78, 35);
  Size()->SetPlatformDefault(true);
}

// OnSwitch follows the base's own change handling, and so also comes only on a real change.
void TSwitch::DoChange() {
  TCheckControl::DoChange();
  OnSwitch.Invoke(this);
}

void TSwitch::Paint(QPainter& painter) {
  PaintStyleParts(painter);
  const QRectF track = LocalRect().adjusted(1, 1, -1, -1);
  const float radius = float(track.height() / 2);
  FillRound(painter, track, radius, IsChecked() ? kAccent : kTrack, 0);
  // The thumb keeps a margin of 3 inside the track. At the default 78 by 35 the track is 76 by 33
  // and the thumb 27 wide; its left edge is at 4 when off and at 47 when on.
  const double d = track.height() - 6;
  const double x = IsChecked() ? track.right() - 3 - d : track.left() + 3;
  QPainterPath thumb;
  thumb.addEllipse(QRectF(x, track.top() + 3, d, d));
  painter.fillPath(thumb, Qt::white);
}

// ---- range controls ----

void TRangeControl::SetMin(float v) {
  // Raising Min past Max drags Max along, because std::clamp in SetValue needs Min <= Max. The
  // value is then clamped again and may raise OnChange: with 0 to 100 and a value of 20,
  // SetMin(150) makes Max and the value 150.
  FMin = v;
  if (FMax < FMin) FMax = FMin;
  SetValue(FValue);
  Repaint();
}

void TRangeControl::SetMax(float v) {
  // The mirror of SetMin: a Max below Min pulls Min down, then the value is clamped again.
  FMax = v;
  if (FMin > FMax) FMin = FMax;
  SetValue(FValue);
  Repaint();
}

void TRangeControl::SetValue(float v) {
  // Clamping comes before the comparison, so 250 on a 0 to 100 range that already stands at 100
  // counts as no change and raises no event.
  v = std::clamp(v, FMin, FMax);
  if (v == FValue) return;
  FValue = v;
  Repaint();
  OnChange.Invoke(this);
}

void TRangeControl::SetOrientation(TOrientation v) {
  FOrientation = v;
  Repaint();
}

TProgressBar::TProgressBar(TComponent* AOwner) : TRangeControl(AOwner) {
  SetBounds(0, 0, 100, 20);
  Size()->SetPlatformDefault(true);
  SetHitTest(false);
}

void TProgressBar::Paint(QPainter& painter) {
  PaintStyleParts(painter);
  const QRectF r = LocalRect();
  FillRound(painter, r.adjusted(0.5, 0.5, -0.5, -0.5), 2, kTrack, 0);
  // The bar grows from the left, or from the bottom when vertical, where moving the top edge keeps
  // the bottom fixed: a share of 0.25 on a height of 200 puts the top at 150.
  QRectF done = r;
  if (Orientation() == TOrientation::Horizontal)
    done.setWidth(r.width() * Fraction());
  else
    done.setTop(r.bottom() - r.height() * Fraction());
  // An empty share draws nothing, rather than a rounded rectangle of no width or height.
  if (done.width() > 0 && done.height() > 0) FillRound(painter, done, 2, kAccent, 0);
}

TTrackBar::TTrackBar(TComponent* AOwner) : TRangeControl(AOwner) {
  SetCanFocus(true);
  SetBounds(0, 0, 100, 20);
  Size()->SetPlatformDefault(true);
}

// Turns a point into a value by its share of the length; vertically the top is Max. A control of
// no size gives the share 0 instead of dividing by zero, and clamping holds the value at the ends
// when the mouse is dragged outside. At width 100 and a range of 0 to 200, x = 25 gives 50.
void TTrackBar::SetFromPoint(float x, float y) {
  const float share = Orientation() == TOrientation::Horizontal ? (Width() > 0 ? x / Width() : 0)
                                                                : (Height() > 0 ? 1 - y / Height() : 0);
  SetValue(Min() + (Max() - Min()) * std::clamp(share, 0.0f, 1.0f));
}

void TTrackBar::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TRangeControl::MouseDown(b, s, x, y);
  // A press jumps to the point at once, and moves count only from here until the release or until
  // a drag takes the press.
  if (b == mbLeft) FTracking = true, SetFromPoint(x, y);
}

void TTrackBar::MouseMove(TShiftState s, float x, float y) {
  TRangeControl::MouseMove(s, x, y);
  if (FTracking) SetFromPoint(x, y);
}

void TTrackBar::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  FTracking = false;
  TRangeControl::MouseUp(b, s, x, y);
}

// Ends tracking, so later mouse moves that belong to the drag no longer change the value.
void TTrackBar::PressTakenByDrag() {
  TRangeControl::PressTakenByDrag();
  FTracking = false;
}

void TTrackBar::Paint(QPainter& painter) {
  PaintStyleParts(painter);
  const QRectF r = LocalRect();
  const bool h = Orientation() == TOrientation::Horizontal;
  const QRectF track = h ? QRectF(0, r.center().y() - 2, r.width(), 4) : QRectF(r.center().x() - 2, 0, 4, r.height());
  FillRound(painter, track, 2, kTrack, 0);
  // Vertically the position is measured from the top, so the fraction is inverted to keep Max at
  // the top, as in SetFromPoint.
  const double pos = h ? r.width() * Fraction() : r.height() * (1 - Fraction());
  const double d = std::min(r.width(), r.height()) - 2;
  QPainterPath thumb;
  // The thumb is centred on the position but kept inside the control. At 100 by 20 it is 18 wide:
  // the middle puts its left edge at 41, while the ends give 0 and 82 instead of -9 and 91.
  thumb.addEllipse(h ? QRectF(std::clamp(pos - d / 2, 0.0, r.width() - d), 1, d, d)
                     : QRectF(1, std::clamp(pos - d / 2, 0.0, r.height() - d), d, d));
  painter.fillPath(thumb, ToQColor(kAccent));
}

// ---- containers ----

TLayout::TLayout(TComponent* AOwner) : TControl(AOwner) {
  SetBounds(0, 0, 100, 100);
  Size()->SetPlatformDefault(true);
}

TPanel::TPanel(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 120, 100);
  Size()->SetPlatformDefault(true);
}

void TPanel::Paint(QPainter& painter) {
  if (HasStyleParts()) {
    PaintStyleParts(painter);
    return;
  }
  FillRound(painter, LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, kPanel, kBorder);
}

TToolBar::TToolBar(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 100, 40);
  Size()->SetPlatformDefault(true);
  // Matches the Align default in the registration below; the two have to agree.
  SetAlign(TAlignLayout::Top);
}

void TToolBar::Paint(QPainter& painter) {
  if (HasStyleParts()) {
    PaintStyleParts(painter);
    return;
  }
  FillRound(painter, LocalRect(), 0, kPanel, 0);
  // A one-unit strip along the bottom edge separates the bar from the content under it.
  FillRound(painter, QRectF(0, Height() - 1, Width(), 1), 0, kBorder, 0);
}

TFrame::TFrame(TComponent* AOwner) : TControl(AOwner) {
  SetBounds(0, 0, 320, 240);
  Size()->SetPlatformDefault(true);
}

// ---- TImage ----

TImage::TImage(TComponent* AOwner)
    : TControl(AOwner), FBitmap(std::make_unique<TBitmap>()), FMultiResBitmap(std::make_unique<TMultiResBitmap>()) {
  // The two pictures mirror each other: a change on either side is copied to the other, and
  // FSyncingBitmap stops the copy from bouncing back.
  FBitmap->OnChange = [this] { BitmapChanged(); };
  FMultiResBitmap->OnChange = [this] { MultiResChanged(); };
  SetBounds(0, 0, 100, 100);
  Size()->SetPlatformDefault(true);
}

// The pictures outlive this body, so their callbacks are cut first; a change notice while they are
// freed would otherwise reach a half-destroyed control.
TImage::~TImage() {
  FBitmap->OnChange = nullptr;
  FMultiResBitmap->OnChange = nullptr;
}

// Also decides in the registration which of MultiResBitmap and Bitmap is stored, so a picture is
// never stored through both.
bool TImage::HasMultiResPictures() const { return FMultiResBitmap->BitmapForScale(1) != nullptr; }

void TImage::MultiResChanged() {
  // The change came from BitmapChanged, which repaints by itself.
  if (FSyncingBitmap) return;
  // Without a picture for scale 1, the current Bitmap is left as it was.
  if (TBitmap* shown = FMultiResBitmap->BitmapForScale(1)) {
    QScopedValueRollback<bool> guard(FSyncingBitmap, true);
    FBitmap->Assign(shown);
  }
  Repaint();
}

// A direct edit of Bitmap is written back into the multi-resolution picture for scale 1, if there
// is one, so that the two stay equal. The repaint also runs when the change came from
// MultiResChanged.
void TImage::BitmapChanged() {
  if (!FSyncingBitmap)
    if (TBitmap* shown = FMultiResBitmap->BitmapForScale(1)) {
      QScopedValueRollback<bool> guard(FSyncingBitmap, true);
      shown->Assign(FBitmap.get());
    }
  Repaint();
}

void TImage::SetWrapMode(TImageWrapMode v) {
  FWrapMode = v;
  Repaint();
}

QRectF TImage::ImageRect() const {
  // Pixels are divided by the bitmap's scale to get control units: 200 pixels at scale 2 take 100
  // units.
  const QSizeF b(FBitmap->Width() / FBitmap->BitmapScale(), FBitmap->Height() / FBitmap->BitmapScale());
  const QRectF r = LocalRect();
  if (b.isEmpty()) return QRectF();
  switch (FWrapMode) {
    case TImageWrapMode::Original:
    // For Tile this is the first cell; Paint takes only its size and repeats it.
    case TImageWrapMode::Tile: return QRectF(QPointF(0, 0), b);
    case TImageWrapMode::Stretch: return r;
    case TImageWrapMode::Center: return QRectF(r.center().x() - b.width() / 2, r.center().y() - b.height() / 2, b.width(), b.height());
    // Place centres a picture that fits at its own size and shrinks a larger one by falling
    // through to the fitting case.
    case TImageWrapMode::Place:
      if (b.width() <= r.width() && b.height() <= r.height())
        return QRectF(r.center().x() - b.width() / 2, r.center().y() - b.height() / 2, b.width(), b.height());
      [[fallthrough]];
    default: {
      // The smaller ratio keeps the proportions and lets the whole picture fit, enlarging small
      // ones too. A 200 by 100 picture in a 100 by 100 control gets k = 0.5 and is drawn 100 by
      // 50, starting at y = 25.
      const double k = std::min(r.width() / b.width(), r.height() / b.height());
      const QSizeF s = b * k;
      return QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
    }
  }
}

void TImage::Paint(QPainter& painter) {
  // Also protects the tile loops below: with a cell of no size their steps would be 0 and they
  // would never end.
  if (FBitmap->IsEmpty()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (FWrapMode == TImageWrapMode::Tile) {
    const QRectF cell = ImageRect();
    for (double y = 0; y < Height(); y += cell.height())
      for (double x = 0; x < Width(); x += cell.width()) painter.drawImage(QRectF(QPointF(x, y), cell.size()), FBitmap->Image());
    return;
  }
  painter.drawImage(ImageRect(), FBitmap->Image());
}

// ---- registration ----

QV_CLASS(TStyledControl, TControl)
  .Property("StyleLookup", &TStyledControl::StyleLookup, &TStyledControl::SetStyleLookup).Published().Default("")
  .Property("OnApplyStyleLookup", &TStyledControl::OnApplyStyleLookup, &TStyledControl::OnApplyStyleLookup).Published()
  .Property("ResourceName", &TStyledControl::ResourceName)
  .Property("ControlType", &TStyledControl::ControlType, &TStyledControl::SetControlType).Published().Default(int(TControlType::Styled))
  .Method("FindStyleResource", &TStyledControl::FindStyleResource).Params({"AStyleLookup"})
  .Property("PresentationName", &TStyledControl::PresentationName)
  .Property("OnPresentationNameChoosing", &TStyledControl::OnPresentationNameChoosing, &TStyledControl::OnPresentationNameChoosing).Published()
  .Method("NeedStyleLookup", &TStyledControl::NeedStyleLookup)
  .Method("ApplyStyleLookup", &TStyledControl::ApplyStyleLookup)
QV_END_CLASS

QV_CLASS(TTextControl, TStyledControl)
  .Property("Text", &TTextControl::Text, &TTextControl::SetText).Published().Default("")
  .Property("TextSettings", &TTextControl::TextSettings, &TTextControl::SetTextSettings).Published()
  .Property("StyledSettings", &TTextControl::StyledSettings, &TTextControl::SetStyledSettings).Published()
      .Default(qint64(TStyledSettings{TStyledSetting::Family, TStyledSetting::Size, TStyledSetting::Style,
                                      TStyledSetting::FontColor, TStyledSetting::Other}.Mask()))
  .Property("Font", &TTextControl::Font)
  .Property("FontColor", &TTextControl::FontColor, &TTextControl::SetFontColor).As("TAlphaColor")
  .Property("WordWrap", &TTextControl::WordWrap, &TTextControl::SetWordWrap)
QV_END_CLASS

QV_CLASS(TLabel, TTextControl)
  .Factory(ComponentFactory<TLabel>())
  .Constructor("Create", [](TComponent* AOwner) { return new TLabel(AOwner); }).Params({"AOwner"})
  .Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Published().Default(false)
  .Property("HitTest", &TLabel::HitTest, &TLabel::SetHitTest).Published().Default(false)
QV_END_CLASS

QV_CLASS(TCustomButton, TTextControl)
  .Property("ModalResult", &TCustomButton::ModalResult, &TCustomButton::SetModalResult).Published().Default(0)
  .Property("IsPressed", &TCustomButton::IsPressed, &TCustomButton::SetIsPressed).Published().Default(false)
  .Property("StaysPressed", &TCustomButton::StaysPressed, &TCustomButton::SetStaysPressed).Published().Default(false)
QV_END_CLASS

QV_CLASS(TButton, TCustomButton)
  .Factory(ComponentFactory<TButton>())
  .Constructor("Create", [](TComponent* AOwner) { return new TButton(AOwner); }).Params({"AOwner"})
  .Property("Default", &TButton::Default, &TButton::SetDefault).Published().Default(false)
  .Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Published().Default(false)
  .Property("CanFocus", &TButton::CanFocus, &TButton::SetCanFocus).Published().Default(true)
QV_END_CLASS

QV_CLASS(TSpeedButton, TCustomButton)
  .Factory(ComponentFactory<TSpeedButton>())
  .Constructor("Create", [](TComponent* AOwner) { return new TSpeedButton(AOwner); }).Params({"AOwner"})
  .Property("GroupName", &TSpeedButton::GroupName, &TSpeedButton::SetGroupName).Published().Default("")
QV_END_CLASS

QV_CLASS(TCheckControl, TTextControl)
  .Property("IsChecked", &TCheckControl::IsChecked, &TCheckControl::SetIsChecked).Published().Default(false)
  .Property("OnChange", &TCheckControl::OnChange, &TCheckControl::OnChange).Published()
  .Property("CanFocus", &TCheckControl::CanFocus, &TCheckControl::SetCanFocus).Published().Default(true)
QV_END_CLASS

QV_CLASS(TCheckBox, TCheckControl)
  .Factory(ComponentFactory<TCheckBox>())
  .Constructor("Create", [](TComponent* AOwner) { return new TCheckBox(AOwner); }).Params({"AOwner"})
QV_END_CLASS

QV_CLASS(TRadioButton, TCheckControl)
  .Factory(ComponentFactory<TRadioButton>())
  .Constructor("Create", [](TComponent* AOwner) { return new TRadioButton(AOwner); }).Params({"AOwner"})
  .Property("GroupName", &TRadioButton::GroupName, &TRadioButton::SetGroupName).Published().Default("")
QV_END_CLASS

QV_CLASS(TSwitch, TCheckControl)
  .Factory(ComponentFactory<TSwitch>())
  .Constructor("Create", [](TComponent* AOwner) { return new TSwitch(AOwner); }).Params({"AOwner"})
  .Property("OnSwitch", &TSwitch::OnSwitch, &TSwitch::OnSwitch).Published()
QV_END_CLASS

QV_CLASS(TRangeControl, TStyledControl)
  .Property("Min", &TRangeControl::Min, &TRangeControl::SetMin).Published().Default(0.0)
  .Property("Max", &TRangeControl::Max, &TRangeControl::SetMax).Published().Default(100.0)
  .Property("Value", &TRangeControl::Value, &TRangeControl::SetValue).Published().Default(0.0)
  .Property("Orientation", &TRangeControl::Orientation, &TRangeControl::SetOrientation).Published().Default(int(TOrientation::Horizontal))
  .Property("OnChange", &TRangeControl::OnChange, &TRangeControl::OnChange).Published()
QV_END_CLASS

QV_CLASS(TProgressBar, TRangeControl)
  .Factory(ComponentFactory<TProgressBar>())
  .Property("HitTest", &TProgressBar::HitTest, &TProgressBar::SetHitTest).Published().Default(false)
  .Constructor("Create", [](TComponent* AOwner) { return new TProgressBar(AOwner); }).Params({"AOwner"})
QV_END_CLASS

QV_CLASS(TTrackBar, TRangeControl)
  .Factory(ComponentFactory<TTrackBar>())
  .Constructor("Create", [](TComponent* AOwner) { return new TTrackBar(AOwner); }).Params({"AOwner"})
  .Property("CanFocus", &TTrackBar::CanFocus, &TTrackBar::SetCanFocus).Published().Default(true)
QV_END_CLASS

QV_CLASS(TLayout, TControl)
  .Factory(ComponentFactory<TLayout>())
  .Constructor("Create", [](TComponent* AOwner) { return new TLayout(AOwner); }).Params({"AOwner"})
QV_END_CLASS

QV_CLASS(TPanel, TStyledControl)
  .Factory(ComponentFactory<TPanel>())
  .Constructor("Create", [](TComponent* AOwner) { return new TPanel(AOwner); }).Params({"AOwner"})
QV_END_CLASS

QV_CLASS(TToolBar, TStyledControl)
  .Factory(ComponentFactory<TToolBar>())
  .Constructor("Create", [](TComponent* AOwner) { return new TToolBar(AOwner); }).Params({"AOwner"})
  .Property("Align", &TToolBar::Align, &TToolBar::SetAlign).Published().Default(int(TAlignLayout::Top))
QV_END_CLASS

QV_CLASS(TFrame, TControl)
  .Factory(ComponentFactory<TFrame>())
  .Constructor("Create", [](TComponent* AOwner) { return new TFrame(AOwner); }).Params({"AOwner"})
QV_END_CLASS

QV_CLASS(TImage, TControl)
  .Factory(ComponentFactory<TImage>())
  .Constructor("Create", [](TComponent* AOwner) { return new TImage(AOwner); }).Params({"AOwner"})
  .Property("MultiResBitmap", &TImage::MultiResBitmap, &TImage::SetMultiResBitmap).Published()
    .StoredWhen([](const TImage* i) { return i->HasMultiResPictures(); })
  .Property("Bitmap", &TImage::Bitmap, &TImage::SetBitmap).Published()
    .StoredWhen([](const TImage* i) { return !i->HasMultiResPictures(); })
  .Property("WrapMode", &TImage::WrapMode, &TImage::SetWrapMode).Published().Default(int(TImageWrapMode::Fit))
QV_END_CLASS
