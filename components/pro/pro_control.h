#pragma once
// TQvProVisualControl: the base of every Pro control. A rectangle that owns one settings
// object and rebuilds its look (fill, stroke, corner radius, shadow, content, error state)
// whenever a setting changes. Inner parts (the shadow, the error caption, captions and
// pictures of descendants) are owned by the control, so form texts never list them.
//
// Also the routines every Pro control shares: the font copy, the weight mapping and the
// animated colour change.

#include "components/pro/pro_settings.h"
#include "platform/ui/shapes.h"
#include "platform/ui/graphics/textsettings.h"

class TShadowEffect;
class TText;

// The colour shown on the border and under the control in the error state.
inline constexpr TAlphaColor kQvProErrorColor = 0xFFEF4444;
// Colour changes of state run this long (seconds) with animations on.
inline constexpr float kQvProColorAnimationSeconds = 0.12f;

TFontWeight MapFontWeight(qint32 AWeight);
// Stops the running animations of `target` that drive `path` where they stand and frees them
// (queued), so a new change of that property does not fight an older one.
void StopPropertyAnimations(TFmxObject* target, const QString& path);
// Family, size and style from the settings; weight 1 means bold, above 1 a mapped weight,
// 0 leaves the font's weight alone.
void ApplyFontSettings(TFont* AFont, const TQvProSettings* ASettings);

class TQvProVisualControl : public TRectangle {
  QV_OBJECT(TQvProVisualControl)
  explicit TQvProVisualControl(TComponent* AOwner = nullptr);
  ~TQvProVisualControl() override;

  TQvProSettings* ProSettings() const { return FSettings; }
  // Nil, or the control's own object, is ignored; otherwise the settings are copied (one
  // notification for the whole copy).
  void SetqvProSettings(TQvProSettings* AProSettings);

  qint32 qvTagInt() const { return FQvTagInt; }
  void SetqvTagInt(qint32 v) { FQvTagInt = v; }
  QString qvTagStr() const { return FQvTagStr; }
  void SetqvTagStr(const QString& v) { FQvTagStr = v; }
  bool AnimationsEnabled() const { return FAnimationsEnabled; }
  void SetAnimationsEnabled(bool v) { FAnimationsEnabled = v; }
  bool HasError() const { return FHasError; }
  void SetHasError(bool v);
  QString ErrorText() const { return FErrorText; }
  void SetErrorText(const QString& v);

  float GetLeft() const;
  float GetTop() const;
  void SetLeft(float Value);
  void SetTop(float Value);
  void qvSetPosition(qint32 PosLeft, qint32 PosTop);

  // The published size readers: while the control is inside an update bracket and aligned
  // to fill its parent's width (height), they report what the layout will give it.
  float AlignedWidth() const;
  float AlignedHeight() const;

  TShadowEffect* Shadow() const { return FShadow; }
  TText* ErrorCaption() const { return FErrorCaption; }

  // Applies the whole look from the settings (runs on every settings change).
  virtual void ApplySettings();
  // Starts the colour animation of `ATarget`'s property ("Fill.Color", "Stroke.Color").
  void AnimateColorTo(const QString& APropertyPath, TShape* ATarget, TAlphaColor AColor);

protected:
  // A descendant with its own settings class hands a new object of it here (the control
  // owns it); the public constructor hands a plain settings object.
  TQvProVisualControl(TComponent* AOwner, TQvProSettings* settings);
  virtual void ApplyContentSettings() {}
  virtual void UpdateErrorState();
  void DoAddObject(TFmxObject* child) override;
  // True once the descendant's parts exist (ApplySettings runs from the base constructor).
  bool FPartsReady = false;

private:
  static void SettingsChanged(void* self, TObject*);
  TQvProSettings* FSettings = nullptr;
  TShadowEffect* FShadow = nullptr;
  bool FAnimationsEnabled = true;
  bool FHasError = false;
  QString FErrorText;
  TText* FErrorCaption = nullptr;
  qint32 FQvTagInt = 0;
  QString FQvTagStr;
};
