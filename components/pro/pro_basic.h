#pragma once
// The plain Pro controls: the panel (a container that fits its top-aligned content when it
// is shown again), the label (one text) and the button (a text over a picture, with hover,
// pressed, selected and disabled colours and a press scale).

#include "components/pro/pro_control.h"
#include "platform/component/weakref.h"

class TImage;
class TText;
class TTextSettings;

class TQvProPanel : public TQvProVisualControl {
  QV_OBJECT(TQvProPanel)
  explicit TQvProPanel(TComponent* AOwner = nullptr);
  // Showing a hidden panel first fits its height to its top-aligned children and puts it
  // back at its own place in its parent's top stack.
  void SetVisible(bool Value);

private:
  void FitAndRestack();
};

class TQvProLabel : public TQvProVisualControl {
  QV_OBJECT(TQvProLabel)
  explicit TQvProLabel(TComponent* AOwner = nullptr);
  QString Text() const { return FText; }
  void SetText(const QString& v);
  TControl* KxFocusControl() const { return FKxFocusControl.Get(); }
  void SetKxFocusControl(TControl* v) { FKxFocusControl = TWeakRef<TControl>(v); }
  TText* Caption() const { return FCaption; }

protected:
  void ApplyContentSettings() override;

private:
  TText* FCaption = nullptr;
  QString FText;
  TWeakRef<TControl> FKxFocusControl;
};

class TQvProButton : public TQvProVisualControl {
  QV_OBJECT(TQvProButton)
  explicit TQvProButton(TComponent* AOwner = nullptr);

  TQvProButtonSettings* ButtonSettings() const;
  void SetButtonSettings(TQvProButtonSettings* v) { SetqvProSettings(v); }
  QString Text() const { return FText; }
  void SetText(const QString& v);
  bool Selected() const { return FSelected; }
  void SetSelected(bool v);
  TTextSettings* qvTextSettings() const;
  void SetQvTextSettings(TTextSettings* Value);
  QString PictureSourcePath() const { return FPictureSourcePath; }
  void SetPictureSourcePath(const QString& v) { FPictureSourcePath = v; }
  // Loads the picture now, even when the source is the one shown.
  void qvSetImage(const QString& ASource);

  TText* Caption() const { return FCaption; }
  TImage* Image() const { return FImage; }
  bool MouseOver() const { return FMouseOver; }
  bool MousePressed() const { return FMousePressed; }
  QString LoadedPictureSource() const { return FLoadedPictureSource; }

  void ApplySettings() override;
  void UpdateButtonState();

protected:
  void ApplyContentSettings() override;
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

private:
  void AnimateScale(float to, float seconds);
  TText* FCaption = nullptr;
  TImage* FImage = nullptr;
  QString FText;
  bool FMouseOver = false;
  bool FMousePressed = false;
  bool FSelected = false;
  QString FPictureSourcePath;
  QString FLoadedPictureSource;
  // The source that failed last: not tried again until the source changes or qvSetImage.
  QString FFailedPictureSource;
};
