#pragma once
// Wrappers of the UI pack's and the media controls: the page control whose pages are wrapper
// containers, the containers' tab text, the memo's text, the animated image's animation
// state, and the controls that add the tags only.

#include "components/native/native_tags.h"
#include "components/media/gifimage.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kithtmltext.h"
#include "platform/kit/kitradiogroup.h"
#include "platform/kit/kittabs.h"
#include "platform/kit/media/animatedimage.h"
#include "platform/kit/media/mediaplayer.h"
#include "platform/kit/qr/qrcode.h"
#include "platform/ui/animation.h"

class TQvPageControl;

// A page of a TQvPageControl; Text is its tab's text (empty, and not writable, on any other
// page control or outside the page list).
class TQvPageControlContainer : public TKitPageControlContainer, public TQvTagged {
  QV_OBJECT(TQvPageControlContainer)
  explicit TQvPageControlContainer(TComponent* AOwner = nullptr) : TKitPageControlContainer(AOwner) {}
  QString Text() const;
  void SetText(const QString& v);

private:
  // The page index when the container is on a TQvPageControl, else -1.
  qint32 PageIndex() const;
};

class TQvPageControl : public TKitPageControl, public TQvTagged {
  QV_OBJECT(TQvPageControl)
  explicit TQvPageControl(TComponent* AOwner = nullptr);
  static constexpr float kTabTopMargin = 15;
  static constexpr float kTabSpacing = 20;
  // Adds a page and returns its container.
  TQvPageControlContainer* AddContainer(const QString& text = QString());
  // After every change of the page shown (sender: the page control).
  TNotifyEvent OnChange;
};

class TQvSyntaxMemo : public TKitMemo, public TQvTagged {
  QV_OBJECT(TQvSyntaxMemo)
  explicit TQvSyntaxMemo(TComponent* AOwner = nullptr) : TKitMemo(AOwner) {}
};

class TQvRadioGroup : public TKitRadioGroup, public TQvTagged {
  QV_OBJECT(TQvRadioGroup)
  explicit TQvRadioGroup(TComponent* AOwner = nullptr) : TKitRadioGroup(AOwner) {}
};

class TQvHTMLText : public TKitHTMLText, public TQvTagged {
  QV_OBJECT(TQvHTMLText)
  explicit TQvHTMLText(TComponent* AOwner = nullptr) : TKitHTMLText(AOwner) {}
};

class TQvQRCodeGenerator : public TKitWXQRCode {
  QV_OBJECT(TQvQRCodeGenerator)
  explicit TQvQRCodeGenerator(TComponent* AOwner = nullptr) : TKitWXQRCode(AOwner) {}
};

class TQvMediaPlayer : public TMediaPlayer, public TQvTagged {
  QV_OBJECT(TQvMediaPlayer)
  explicit TQvMediaPlayer(TComponent* AOwner = nullptr) : TMediaPlayer(AOwner) {}
};

class TQvBitMapListAnimation : public TBitmapListAnimation, public TQvTagged {
  QV_OBJECT(TQvBitMapListAnimation)
  explicit TQvBitMapListAnimation(TComponent* AOwner = nullptr) : TBitmapListAnimation(AOwner) {}
};

class TQvAnimatedImage : public TSkAnimatedImage, public TQvTagged {
  QV_OBJECT(TQvAnimatedImage)
  explicit TQvAnimatedImage(TComponent* AOwner = nullptr) : TSkAnimatedImage(AOwner) {}
  // True: the animation is off and the progress stays where it is set.
  bool FixedProgress() const { return !Animation()->Enabled(); }
  void SetFixedProgress(bool v) { Animation()->SetEnabled(!v); }
  bool Loop() const { return Animation()->Loop(); }
  void SetLoop(bool v) { Animation()->SetLoop(v); }
  double Progress() const { return Animation()->Progress(); }
  void SetProgress(double v) { Animation()->SetProgress(v); }
  bool RunningAnimation() const { return Animation()->Running(); }
};

// The animated GIF control under the wrapper's name.
class TqvGIFImage : public TGIFImage {
  QV_OBJECT(TqvGIFImage)
  explicit TqvGIFImage(TComponent* AOwner = nullptr) : TGIFImage(AOwner) {}
};
