#pragma once
// Toasts: short notifications scripts show. Every call becomes an entry on one process-wide
// queue; at most one card is visible at a time, on the active form (else the main form),
// inside a host layer that lets clicks through. A card fades and slides in, closes after its
// duration or when clicked, and once it is gone the next entry shows.
//
// An options object without "durationMs" (or with 0) gives a card that stays until it is
// clicked or dismissed.

#include "platform/component/component.h"
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QString>

class TFloatAnimation;
class TForm;
class TTimer;

struct TQvToastEntry {
  QString Text;
  QString Title;
  QString Position = QStringLiteral("bottom");
  qint32 DurationMs = 2800;
  TAlphaColor Background = 0;
  TAlphaColor TextColor = 0xFFFFFFFF;
  QString Icon;
  TAlphaColor IconColor = 0;
  float Radius = 16;
  bool Dismissible = true;
  QString OnPress;
  bool ShowIcon = false;
};

class TQvToast : public TPersistent {
  QV_OBJECT(TQvToast)
  TQvToast() = default;

  static constexpr float kAnimationSeconds = 0.22f;
  static constexpr float kSlideOffset = 24;
  static constexpr float kMaxCardWidth = 440;
  static constexpr float kMinCardWidth = 160;
  static constexpr float kHeightWithTitle = 84;
  static constexpr float kHeightWithoutTitle = 64;
  static constexpr float kEdgeInset = 12;

  // Queues a toast and shows the next one when no card is up. `forcedType` is "success",
  // "error", "warning", "info" or empty.
  static void Show(const QString& message, const QString& optionsJson = QString(), const QString& forcedType = QString());
  // Closes the card that is up, if any.
  static void Dismiss();
  static TQvToastEntry ParseEntry(const QString& message, const QString& optionsJson, const QString& forcedType);
  // "#RRGGBB" (opaque), "#AARRGGBB", or an integer ("$" for hexadecimal); else the fallback.
  static TAlphaColor ParseColor(const QString& text, TAlphaColor fallback);

  // For tests: the card up now, the entries waiting, and a reset.
  static class TQvToastCard* CurrentCard();
  static int QueuedCount();
  static void ResetForTesting();
  // Shows the next entry when no card is up and a form is there.
  static void ShowNext();
};

// The click-through layer a form's cards sit in.
class TQvToastHost : public TLayout {
  QV_OBJECT(TQvToastHost)
  explicit TQvToastHost(TComponent* AOwner = nullptr);
  // A hit on the host itself is no hit: clicks outside the cards reach what lies below.
  bool PointInObject(QPointF local) const override;
  void Resize() override;
};

class TQvToastCard : public TRectangle {
  QV_OBJECT(TQvToastCard)
  TQvToastCard(TComponent* AOwner, const TQvToastEntry& entry);
  explicit TQvToastCard(TComponent* AOwner = nullptr) : TQvToastCard(AOwner, TQvToastEntry()) {}
  ~TQvToastCard() override;

  const TQvToastEntry& Entry() const { return FEntry; }
  bool Closing() const { return FClosing; }
  float RestY() const { return FRestY; }
  // Sizes and places the card on its parent.
  void LayoutCard();
  // Fades out once; the card is freed after the fade.
  void CloseCard();

private:
  void BuildTexts();
  TQvToastEntry FEntry;
  TTimer* FTimer = nullptr;
  bool FClosing = false;
  float FRestY = 0;
};
