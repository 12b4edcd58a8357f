/*
 * Turns script calls into entries on a shared queue and shows them one card at a time. Show parses
 * and queues an entry; ShowNext builds a card from it when none is up and a form can take it. The
 * card starts its own animations and timer, and CloseCard fades it out and then frees it through
 * the main queue. Its destructor clears the shared current-card pointer and queues ShowNext, so
 * the sequence moves on however the card goes, even along with its form. The queue and pointer
 * have no lock, so calls belong on the main thread.
 */
#include "components/forms/toasts.h"

#include "platform/component/weakref.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_value.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/numconv.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/ui/timer.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <algorithm>
#include <deque>

namespace {

std::deque<TQvToastEntry>& Queue() {
  static std::deque<TQvToastEntry> queue;
  return queue;
}

// Returns a reference so callers can set the pointer. It does not own the card; the host does, and
// the card's destructor clears it so that it never dangles.
TQvToastCard*& Current() {
  static TQvToastCard* card = nullptr;
  return card;
}

// Background and icon for a toast type. Names must be lowercase, because the type is lowercased
// before the comparison.
struct TypeLook {
  const char* Name;
  TAlphaColor Background;
  char16_t Icon;
};
constexpr TypeLook kTypes[] = {
    {"success", 0xFF10B981, u'\u2713'},
    {"error", 0xFFEF4444, u'\u2715'},
    {"warning", 0xFFF59E0B, u'\u26A0'},
    {"info", 0xFF3B82F6, u'\u2139'},
};
constexpr TAlphaColor kDefaultBackground = 0xFF1E293B;

// The text of a JSON value: a string as it is, anything else as its JSON.
QString ValueText(const JsonValue* v) {
  if (!v) return QString();
  return v->IsString() ? v->AsString() : v->ToJson(JsonStyle::Raw);
}

// A missing member gives an empty string, which ParseEntry treats as not set.
QString StringMember(const JsonObject& o, const char* name) {
  const JsonValue* v = o.Find(QString::fromLatin1(name));
  return v ? v->AsString() : QString();
}

// Prefers the active form, then the main form. A form being destroyed is passed over, as a card
// put there would go down with it.
TForm* TargetForm() {
  TForm* f = Screen()->ActiveForm();
  if (f && !f->ComponentState().Contains(csDestroying)) return f;
  f = Application()->MainForm();
  if (f && !f->ComponentState().Contains(csDestroying)) return f;
  return nullptr;
}

// Keeps one host per form, found again by its name and owned by the form, so it is freed with it.
TQvToastHost* HostOf(TForm* form) {
  if (auto* h = dynamic_cast<TQvToastHost*>(form->FindComponent(QStringLiteral("QvToastHost")))) return h;
  auto* h = new TQvToastHost(form);
  h->SetParent(form);
  h->SetName(QStringLiteral("QvToastHost"));
  h->SetAlign(TAlignLayout::Contents);
  h->SetHitTest(true);
  h->BringToFront();
  return h;
}

// Returns the animation unstarted, so the caller can attach OnFinish first. The card owns it and
// frees it.
TFloatAnimation* Animate(TQvToastCard* card, const char* property, float from, float to) {
  auto* a = new TFloatAnimation(card);
  a->SetParent(card);
  a->SetPropertyName(QString::fromLatin1(property));
  a->SetStartValue(from);
  a->SetStopValue(to);
  a->SetDuration(TQvToast::kAnimationSeconds);
  return a;
}

TText* AddText(TQvToastCard* card, const QString& text, float x, float y, float w, float h, float size,
               TAlphaColor color) {
  auto* t = new TText(card);
  t->SetParent(card);
  // Lets clicks on the text go to the card, which has the click handler.
  t->SetHitTest(false);
  t->SetBounds(x, y, w, h);
  t->SetText(text);
  t->TextSettings()->Font()->SetSize(size);
  t->TextSettings()->SetFontColor(color);
  return t;
}

}  // namespace

// ---- parsing ----

TAlphaColor TQvToast::ParseColor(const QString& text, TAlphaColor fallback) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return fallback;
  if (t.startsWith(QLatin1Char('#'))) {
    QString hex = t.mid(1);
    // "102030" becomes "FF102030", which is opaque. Other lengths are read as they stand.
    if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong v = hex.toULongLong(&ok, 16);
    // Keeps the low 32 bits of a longer number; digits that are not hexadecimal or overflow 64
    // bits give the fallback.
    return ok && !hex.isEmpty() ? TAlphaColor(v & 0xFFFFFFFFu) : fallback;
  }
  qint64 v = 0;
  return TryStrToInt64(t, v) ? TAlphaColor(quint64(v) & 0xFFFFFFFFu) : fallback;
}

TQvToastEntry TQvToast::ParseEntry(const QString& message, const QString& optionsJson, const QString& forcedType) {
  TQvToastEntry e;
  e.Text = message;
  QString type = forcedType.trimmed().toLower();
  QString options = optionsJson.trimmed();
  const bool messageIsOptions = message.trimmed().startsWith(QLatin1Char('{'));
  // The message is read as options only when no options were given. Its text is cleared so the raw
  // JSON does not end up on the card.
  if (options.isEmpty() && messageIsOptions) {
    options = message.trimmed();
    e.Text.clear();
  }
  // A flag and not a test for 0, because 0 is a possible result: an unreadable "blue" gives 0 and
  // must not be replaced by the type's colour.
  bool backgroundSet = false;
  // Invalid JSON or a value that is not an object leaves the defaults as they are, including the
  // 2800 ms.
  if (!options.isEmpty())
    if (std::unique_ptr<JsonObject> o = ParseJsonObject(QStringView(options))) {
      // A forced type wins over the one in the options.
      if (type.isEmpty()) type = StringMember(*o, "type");
      e.Position = StringMember(*o, "position");
      e.Title = StringMember(*o, "title");
      e.OnPress = StringMember(*o, "onPress");
      e.Text = o->Contains(QStringLiteral("message")) ? StringMember(*o, "message") : StringMember(*o, "text");
      const JsonValue* d = o->Find(QStringLiteral("durationMs"));
      // With options present, anything but an integer means 0, so the card stays. The clamp keeps
      // large values from wrapping: 3000000000 becomes 2147483647.
      e.DurationMs = d && d->IsInteger() ? qint32(std::clamp<qint64>(d->AsInteger(), INT32_MIN, INT32_MAX)) : 0;
      // Must be read before "iconColor", which falls back to this colour.
      if (const JsonValue* v = o->Find(QStringLiteral("textColor"))) e.TextColor = ParseColor(ValueText(v), e.TextColor);
      const JsonValue* bg = o->Find(QStringLiteral("backgroundColor"));
      if (!bg) bg = o->Find(QStringLiteral("bgColor"));
      if (bg) {
        e.Background = ParseColor(ValueText(bg), 0);
        backgroundSet = true;
      }
      if (const JsonValue* v = o->Find(QStringLiteral("icon"))) {
        e.Icon = ValueText(v);
        e.ShowIcon = !e.Icon.isEmpty();
      }
      if (const JsonValue* v = o->Find(QStringLiteral("iconColor"))) e.IconColor = ParseColor(ValueText(v), e.TextColor);
      if (const JsonValue* v = o->Find(QStringLiteral("borderRadius"))) {
        double r = 16;
        if (v->IsNumber())
          r = v->AsFloat(16);
        else if (!TryStrToFloat(ValueText(v).trimmed(), r))
          r = 16;
        e.Radius = float(r);
      }
      // Only "false" turns this off, as a literal or a string in any case; other values, such as
      // 0, leave the card dismissible.
      if (const JsonValue* v = o->Find(QStringLiteral("dismissible")))
        e.Dismissible = ValueText(v).compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
  // Repeated because a type taken from the options has not been normalized yet.
  type = type.trimmed().toLower();
  const TypeLook* look = nullptr;
  for (const TypeLook& t : kTypes)
    if (type == QLatin1String(t.Name)) look = &t;
  if (!backgroundSet) e.Background = look ? look->Background : kDefaultBackground;
  // Also covers an "icon" that is present but empty: the type's icon is used then.
  if (e.Icon.isEmpty()) {
    e.Icon = look ? QString(QChar(look->Icon)) : QString();
    e.ShowIcon = !e.Icon.isEmpty();
  }
  // Zero stands for not set, so "#00000000" ends up as the text colour as well.
  if (e.IconColor == 0) e.IconColor = e.TextColor;
  e.Position = e.Position.trimmed().toLower();
  if (e.Position != QLatin1String("top") && e.Position != QLatin1String("center")) e.Position = QStringLiteral("bottom");
  // Options that name no text keep the plain message: "m" with {"position":"left"} still shows
  // "m".
  if (e.Text.isEmpty() && !message.isEmpty() && !messageIsOptions) e.Text = message;
  return e;
}

// ---- queue ----

void TQvToast::Show(const QString& message, const QString& optionsJson, const QString& forcedType) {
  Queue().push_back(ParseEntry(message, optionsJson, forcedType));
  ShowNext();
}

void TQvToast::Dismiss() {
  if (TQvToastCard* c = Current()) c->CloseCard();
}

void TQvToast::ShowNext() {
  if (Current() || Queue().empty()) return;
  TForm* form = TargetForm();
  // The entry stays queued and is tried again at the next call of ShowNext.
  if (!form) return;
  TQvToastHost* host = HostOf(form);
  // Copied, since pop_front destroys the element.
  const TQvToastEntry entry = Queue().front();
  Queue().pop_front();
  auto* card = new TQvToastCard(host, entry);
  Current() = card;
  card->SetParent(host);
  card->LayoutCard();
  // Raises a reused host above controls that were added to the form after it.
  host->BringToFront();
}

TQvToastCard* TQvToast::CurrentCard() { return Current(); }
int TQvToast::QueuedCount() { return int(Queue().size()); }

void TQvToast::ResetForTesting() {
  Queue().clear();
  if (TQvToastCard* c = Current()) {
    // Cleared before the card is freed, so its destructor does not queue another ShowNext.
    Current() = nullptr;
    TObject::Free(c);
  }
  Queue().clear();
}

// ---- host ----

TQvToastHost::TQvToastHost(TComponent* AOwner) : TLayout(AOwner) {}

bool TQvToastHost::PointInObject(QPointF) const { return false; }

void TQvToastHost::Resize() {
  TLayout::Resize();
  for (TControl* c : ChildControls())
    if (auto* card = dynamic_cast<TQvToastCard*>(c)) card->LayoutCard();
}

// ---- card ----

TQvToastCard::TQvToastCard(TComponent* AOwner, const TQvToastEntry& entry) : TRectangle(AOwner), FEntry(entry) {
  SetHitTest(true);
  Stroke()->SetKind(TBrushKind::None);
  Fill()->SetKind(TBrushKind::Solid);
  Fill()->SetColor(FEntry.Background);
  SetXRadius(FEntry.Radius);
  SetYRadius(FEntry.Radius);
  // The routine may free the card, for example by closing its form. The entry is therefore copied
  // beforehand, and the card is reached only through the weak reference afterwards.
  OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) {
    auto* card = static_cast<TQvToastCard*>(d);
    TWeakRef<TQvToastCard> self(card);
    const TQvToastEntry entry = card->FEntry;
    if (!entry.OnPress.isEmpty() && GCallRoutineHook.Assigned()) GCallRoutineHook.Invoke(entry.OnPress);
    if (TQvToastCard* c = self.Get(); c && entry.Dismissible) c->CloseCard();
  });
  // The order matters: LayoutCard sets the widths of the texts built here, needs the parent set
  // next, and yields the resting position the slide ends at.
  BuildTexts();
  if (auto* parent = dynamic_cast<TFmxObject*>(AOwner)) SetParent(parent);
  LayoutCard();
  SetOpacity(0);
  const float rest = FRestY;
  // A card at the top comes from 24 above, one at the bottom from 24 below: resting at 684, it
  // starts at 708. A centred card only fades.
  const float from = FEntry.Position == QLatin1String("top")      ? rest - TQvToast::kSlideOffset
                     : FEntry.Position == QLatin1String("bottom") ? rest + TQvToast::kSlideOffset
                                                                   : rest;
  Animate(this, "Opacity", 0, 1)->Start();
  Animate(this, "Position.Y", from, rest)->Start();
  // Zero or a negative duration means no timer. The time counts from creation, so the 0.22 s
  // fade-in is part of it.
  if (FEntry.DurationMs > 0) {
    FTimer = new TTimer(this);
    FTimer->SetInterval(quint32(FEntry.DurationMs));
    FTimer->OnTimer = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TQvToastCard*>(d)->CloseCard(); });
    FTimer->SetEnabled(true);
  }
}

TQvToastCard::~TQvToastCard() {
  // Does nothing for a card that ResetForTesting has detached. The next card is queued rather than
  // built here, because this destructor may be running while the whole form is being torn down.
  if (Current() == this) {
    Current() = nullptr;
    MainQueue::ForceQueue([] { TQvToast::ShowNext(); });
  }
}

void TQvToastCard::BuildTexts() {
  // The icon covers 12 to 40, so the texts start at 48; without it they start at 16.
  const float left = FEntry.ShowIcon ? 48 : 16;
  if (FEntry.ShowIcon) {
    TText* icon = AddText(this, FEntry.Icon, 12, 8, 28, 48, 18, FEntry.IconColor);
    icon->TextSettings()->SetHorzAlign(TTextAlign::Center);
    icon->TextSettings()->SetVertAlign(TTextAlign::Center);
  }
  if (!FEntry.Title.isEmpty()) {
    // The width of 0, here and for the message, is a placeholder that LayoutCard fills in.
    TText* title = AddText(this, FEntry.Title, left, 10, 0, 22, 15, FEntry.TextColor);
    title->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
    title->TextSettings()->SetVertAlign(TTextAlign::Center);
    title->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    title->SetWordWrap(false);
  }
  TText* text = AddText(this, FEntry.Text, left, FEntry.Title.isEmpty() ? 8 : 34, 0, 40, 14, FEntry.TextColor);
  text->TextSettings()->SetVertAlign(TTextAlign::Leading);
  text->TextSettings()->SetHorzAlign(TTextAlign::Leading);
  text->SetWordWrap(true);
}

void TQvToastCard::LayoutCard() {
  TControl* parent = ParentControl();
  // Without a parent there is no area to fit into, and FRestY keeps its value.
  if (!parent) return;
  const float pw = parent->Width(), ph = parent->Height();
  // Leaves 16 on each side within the limits: a parent 707 wide gives 440, one 100 wide gives 160.
  const float w = std::clamp(pw - 32, TQvToast::kMinCardWidth, TQvToast::kMaxCardWidth);
  const float h = FEntry.Title.isEmpty() ? TQvToast::kHeightWithoutTitle : TQvToast::kHeightWithTitle;
  float top = TQvToast::kEdgeInset, bottom = TQvToast::kEdgeInset;
  if (auto* layout = dynamic_cast<TLayout*>(Owner()))
    if (auto* form = dynamic_cast<TForm*>(layout->Parent())) {
      // The form's padding is added to the inset, so a card at the top or bottom keeps clear of
      // it.
      top += form->Padding()->Top();
      bottom += form->Padding()->Bottom();
    }
  if (FEntry.Position == QLatin1String("top"))
    FRestY = top;
  else if (FEntry.Position == QLatin1String("center"))
    FRestY = (ph - h) / 2;
  else
    FRestY = ph - h - bottom;
  SetBounds((pw - w) / 2, FRestY, w, h);
  // The limit of 16 leaves out the icon at 12, which has a fixed width. With an icon on a 440
  // card, the texts get 440 - 48 - 16 = 376.
  for (TControl* c : ChildControls())
    if (auto* t = dynamic_cast<TText*>(c); t && t->Position()->X() >= 16)
      t->SetWidth(w - t->Position()->X() - 16);
}

void TQvToastCard::CloseCard() {
  // The timer, a click and Dismiss can all arrive here; only the first starts a fade.
  if (FClosing) return;
  FClosing = true;
  if (FTimer) FTimer->SetEnabled(false);
  // Starts at the present opacity, so a card closed while still fading in does not jump to full.
  TFloatAnimation* fade = Animate(this, "Opacity", Opacity(), 0);
  fade->OnFinish = TNotifyEvent::Make(this, [](void* d, TObject*) {
    TWeakRef<TQvToastCard> self(static_cast<TQvToastCard*>(d));
    // The card owns the animation that is calling, so it is freed later from the main queue. By
    // then it may have gone with its form, which the weak reference detects.
    MainQueue::ForceQueue([self] {
      if (TQvToastCard* c = self.Get(); c && c == Current()) TObject::Free(c);
    });
  });
  fade->Start();
}

QV_CLASS(TQvToast, TPersistent)
QV_END_CLASS

QV_CLASS(TQvToastHost, TLayout)
  .Factory(ComponentFactory<TQvToastHost>())
QV_END_CLASS

QV_CLASS(TQvToastCard, TRectangle)
QV_END_CLASS
