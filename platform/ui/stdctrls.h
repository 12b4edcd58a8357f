// The painted standard controls: layouts and panels, text controls (label, buttons, check
// and radio boxes, switch), bars and the image. Each paints itself in a light desktop look;
// StyleLookup names the look (the default: the class's own) and is kept for the style book.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/multiresbitmap.h"
#include "platform/ui/graphics/textsettings.h"
#include "platform/ui/style.h"

#include <memory>

enum class TControlType { Styled, Platform };
QV_ENUM(TControlType, "Styled", "Platform")

// procedure(Sender: TObject; var PresenterName: string): the handler may change the name a
// control's presentation is chosen by.
struct TPresenterNameChoosingEvent : TEventOf<TObject*, QString&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TPresenterNameChoosingEvent")); }
};

// A control with a style: StyleLookup names it, StyledSettings says which text settings the
// style decides. Styles are our code (style.h): the control paints its face directly until
// something needs the style's parts (an OnApplyStyleLookup handler, FindStyleResource,
// NeedStyleLookup or ApplyStyleLookup, or a style book of its form that defines the style);
// then it makes them as internal children and leaves the painting they take over to them.
class TStyledControl : public TControl {
  QV_OBJECT(TStyledControl)
  explicit TStyledControl(TComponent* AOwner = nullptr) : TControl(AOwner) {}
  QString StyleLookup() const { return FStyleLookup; }
  // Frees the parts of the old look; makes the new one's when they are needed; then
  // OnApplyStyleLookup.
  void SetStyleLookup(const QString& v);
  // The name of the look in use: StyleLookup, else the class's default ("buttonstyle" ...).
  QString ResourceName() const { return FStyleLookup.isEmpty() ? DefaultStyleLookupName() : FStyleLookup; }
  virtual QString DefaultStyleLookupName() const;
  // Styled (painted by us) or Platform (asks for a native look; painted the same here).
  TControlType ControlType() const { return FControlType; }
  void SetControlType(TControlType v) { FControlType = v; }
  // The part of the look named `name` (a child, at any depth, whose StyleName it is), or null.
  // Makes the style's parts first when there are none.
  TFmxObject* FindStyleResource(const QString& name) const;
  // Called when the look has been applied (when StyleLookup changes, and when the parts are made).
  TNotifyEvent OnApplyStyleLookup;
  // Makes the style's parts when there are none (and then applies the look).
  void NeedStyleLookup();
  // Frees the parts, makes them anew from the style, then OnApplyStyleLookup.
  void ApplyStyleLookup();
  // The parts made (top level, child order), empty while the control paints directly.
  const QList<TControl*>& StyleParts() const { return FParts; }
  bool HasStyleParts() const { return !FParts.isEmpty(); }
  // The style the look comes from: the form's style book first, then the built-ins (the class's
  // default when StyleLookup names none of them).
  TStyleDescription ResolveStyle() const;
  // The name the control's presentation is chosen by: DefinePresentationName, then
  // OnPresentationNameChoosing may change it (a subclass keeps the standard presentation so).
  QString PresentationName() const;
  // The class name without its leading 'T', "-", and "style" (Styled) or "native" (Platform):
  // "Switch-style", "StringGrid-native".
  virtual QString DefinePresentationName() const;
  TPresenterNameChoosingEvent OnPresentationNameChoosing;
  void Resize() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation operation) override;

protected:
  // True for classes whose painted face the parts take over (label, buttons, check controls,
  // bars, panel, tool bar): for them an OnApplyStyleLookup handler or FindStyleResource makes
  // the parts. Other classes (native editors, lists, grids ...) paint themselves; their parts
  // are made when NeedStyleLookup or ApplyStyleLookup asks for them, or by a style book.
  virtual bool PaintsStyleParts() const { return false; }
  // A part's fill, stroke or visibility changed (after the parts were made).
  virtual void StylePartChanged() {}
  friend void NotifyStylePartChanged(TControl* host);
  // The look changed (StyleLookup set): descendants switch their own parts.
  virtual void StyleLookupChanged() {}
  // After OnApplyStyleLookup: descendants take what the handler left in the parts.
  virtual void StyleApplied() {}
  // The parts were just made: descendants fill them (text, state colours).
  virtual void StylePartsMade() {}
  void ParentChanged() override;
  // Paints the visible parts (in the control's painting, below its own content).
  void PaintStyleParts(QPainter& painter) const;
  // Sets the state colours of the parts (pressed fill, focused stroke).
  void ApplyPartsState(bool pressed, bool focused);

private:
  // True when the look's parts are wanted although nobody asked for them yet.
  bool PartsWanted() const;
  void Relook(bool makeParts);
  void FreeStyleParts();
  QString FStyleLookup;
  TControlType FControlType = TControlType::Styled;
  QList<TControl*> FParts;
  bool FApplying = false;
};

// A styled control with a text drawn by TextSettings.
class TTextControl : public TStyledControl {
  QV_OBJECT(TTextControl)
  explicit TTextControl(TComponent* AOwner = nullptr);
  ~TTextControl() override;
  QString Text() const { return FText; }
  virtual void SetText(const QString& v);
  TTextSettings* TextSettings() const { return FTextSettings.get(); }
  void SetTextSettings(TTextSettings* v) { FTextSettings->Assign(v); }
  TStyledSettings StyledSettings() const { return FStyledSettings; }
  void SetStyledSettings(TStyledSettings v);
  // Shortcuts into TextSettings.
  TFont* Font() const { return FTextSettings->Font(); }
  TAlphaColor FontColor() const { return FTextSettings->FontColor(); }
  void SetFontColor(TAlphaColor c) { FTextSettings->SetFontColor(c); }
  bool WordWrap() const { return FTextSettings->WordWrap(); }
  void SetWordWrap(bool v) { FTextSettings->SetWordWrap(v); }

protected:
  // The text settings in use: the style's where StyledSettings keeps them.
  std::unique_ptr<TTextSettings> ResultingTextSettings() const;
  // Draws the text in `r` with the resulting settings.
  void PaintText(QPainter& painter, const QRectF& r, TAlphaColor colorOverride = 0) const;
  virtual void TextChanged() { Repaint(); }
  // The style's text settings (the defaults of the look).
  virtual void StyleTextSettings(TTextSettings& s) const { (void)s; }
  void StylePartsMade() override { SyncTextPart(); }
  // The "text" part mirrors the text and the resulting text settings (no part: nothing).
  void SyncTextPart();

private:
  QString FText;
  std::unique_ptr<TTextSettings> FTextSettings;
  TStyledSettings FStyledSettings{TStyledSetting::Family, TStyledSetting::Size, TStyledSetting::Style,
                                  TStyledSetting::FontColor, TStyledSetting::Other};
};

class TLabel : public TTextControl {
  QV_OBJECT(TLabel)
  explicit TLabel(TComponent* AOwner = nullptr);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("labelstyle"); }
  bool PaintsStyleParts() const override { return true; }
  void Paint(QPainter& painter) override;

protected:
  void TextChanged() override;

private:
  bool FAutoSize = false;
};

class TCustomButton : public TTextControl {
  QV_OBJECT(TCustomButton)
  explicit TCustomButton(TComponent* AOwner = nullptr);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }
  bool IsPressed() const { return FIsPressed; }
  bool StaysPressed() const { return FStaysPressed; }
  void SetStaysPressed(bool v) { FStaysPressed = v; }
  void SetIsPressed(bool v);
  // Clicks set the form's ModalResult when ModalResult is not mrNone.
  void Click() override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  // A press that became a drag leaves the button drawn up.
  void PressTakenByDrag() override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;
  void Paint(QPainter& painter) override;
  void DoEnter() override;
  void DoExit() override;
  bool PaintsStyleParts() const override { return true; }

protected:
  void StylePartsMade() override;
  // Pressed and focused reach the parts' colours.
  void SyncState();
  bool FDown = false;

private:
  TModalResult FModalResult = mrNone;
  bool FIsPressed = false, FStaysPressed = false;
};

// A push button: Default takes Return and Cancel takes Escape anywhere on the form.
class TButton : public TCustomButton {
  QV_OBJECT(TButton)
  explicit TButton(TComponent* AOwner = nullptr);
  bool Default() const { return FDefault; }
  void SetDefault(bool v) { FDefault = v; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool v) { FCancel = v; }
  QString DefaultStyleLookupName() const override { return QStringLiteral("buttonstyle"); }
  void DialogKey(quint16& key, TShiftState shift) override;

private:
  bool FDefault = false, FCancel = false;
};

// A flat button that does not take the focus; GroupName makes pressed buttons exclusive.
class TSpeedButton : public TCustomButton {
  QV_OBJECT(TSpeedButton)
  explicit TSpeedButton(TComponent* AOwner = nullptr);
  QString GroupName() const { return FGroupName; }
  void SetGroupName(const QString& v) { FGroupName = v; }
  QString DefaultStyleLookupName() const override { return QStringLiteral("speedbuttonstyle"); }
  void Click() override;

private:
  QString FGroupName;
};

// Check box, radio button and switch: IsChecked toggled by a click or Space.
class TCheckControl : public TTextControl {
  QV_OBJECT(TCheckControl)
  explicit TCheckControl(TComponent* AOwner = nullptr);
  bool IsChecked() const { return FIsChecked; }
  virtual void SetIsChecked(bool v);
  void Click() override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;
  TNotifyEvent OnChange;

protected:
  bool PaintsStyleParts() const override { return true; }
  virtual void DoChange() { OnChange.Invoke(this); }

private:
  bool FIsChecked = false;
};

class TCheckBox : public TCheckControl {
  QV_OBJECT(TCheckBox)
  explicit TCheckBox(TComponent* AOwner = nullptr);
  QString DefaultStyleLookupName() const override { return QStringLiteral("checkboxstyle"); }
  void Paint(QPainter& painter) override;
};

// Radio buttons of one GroupName on one form exclude each other; a click never unchecks.
class TRadioButton : public TCheckControl {
  QV_OBJECT(TRadioButton)
  explicit TRadioButton(TComponent* AOwner = nullptr);
  QString GroupName() const { return FGroupName; }
  void SetGroupName(const QString& v) { FGroupName = v; }
  void SetIsChecked(bool v) override;
  void Click() override;
  QString DefaultStyleLookupName() const override { return QStringLiteral("radiobuttonstyle"); }
  void Paint(QPainter& painter) override;

private:
  QString FGroupName;
};

// An on/off switch: a track with a thumb. OnSwitch fires on every change.
class TSwitch : public TCheckControl {
  QV_OBJECT(TSwitch)
  explicit TSwitch(TComponent* AOwner = nullptr);
  QString DefaultStyleLookupName() const override { return QStringLiteral("switchstyle"); }
  void Paint(QPainter& painter) override;
  TNotifyEvent OnSwitch;

protected:
  void DoChange() override;
};

enum class TOrientation { Horizontal, Vertical };
QV_ENUM(TOrientation, "Horizontal", "Vertical")

// Min .. Max with a Value kept inside.
class TRangeControl : public TStyledControl {
  QV_OBJECT(TRangeControl)
  explicit TRangeControl(TComponent* AOwner = nullptr) : TStyledControl(AOwner) {}
  float Min() const { return FMin; }
  void SetMin(float v);
  float Max() const { return FMax; }
  void SetMax(float v);
  float Value() const { return FValue; }
  void SetValue(float v);
  TOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOrientation v);
  TNotifyEvent OnChange;
  // Value as a share of the range, 0 .. 1.
  float Fraction() const { return FMax > FMin ? (FValue - FMin) / (FMax - FMin) : 0; }
  bool PaintsStyleParts() const override { return true; }

private:
  float FMin = 0, FMax = 100, FValue = 0;
  TOrientation FOrientation = TOrientation::Horizontal;
};

class TProgressBar : public TRangeControl {
  QV_OBJECT(TProgressBar)
  explicit TProgressBar(TComponent* AOwner = nullptr);
  QString DefaultStyleLookupName() const override { return QStringLiteral("progressbarstyle"); }
  void Paint(QPainter& painter) override;
};

// A track bar: pressing or dragging on it sets the value at the point.
class TTrackBar : public TRangeControl {
  QV_OBJECT(TTrackBar)
  explicit TTrackBar(TComponent* AOwner = nullptr);
  QString DefaultStyleLookupName() const override { return QStringLiteral("trackbarstyle"); }
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  // A press that became a drag stops tracking: later moves leave the value.
  void PressTakenByDrag() override;

private:
  void SetFromPoint(float x, float y);
  bool FTracking = false;
};

// A plain container; paints nothing.
class TLayout : public TControl {
  QV_OBJECT(TLayout)
  explicit TLayout(TComponent* AOwner = nullptr);
};

// A container with a background and a frame.
class TPanel : public TStyledControl {
  QV_OBJECT(TPanel)
  explicit TPanel(TComponent* AOwner = nullptr);
  QString DefaultStyleLookupName() const override { return QStringLiteral("panelstyle"); }
  bool PaintsStyleParts() const override { return true; }
  void Paint(QPainter& painter) override;
};

// A tool bar: a panel at the top, 40 high.
class TToolBar : public TStyledControl {
  QV_OBJECT(TToolBar)
  explicit TToolBar(TComponent* AOwner = nullptr);
  QString DefaultStyleLookupName() const override { return QStringLiteral("toolbarstyle"); }
  bool PaintsStyleParts() const override { return true; }
  void Paint(QPainter& painter) override;
};

// A frame: a container that forms text can hold as a unit.
class TFrame : public TControl {
  QV_OBJECT(TFrame)
  explicit TFrame(TComponent* AOwner = nullptr);
};

enum class TImageWrapMode { Original, Fit, Stretch, Tile, Center, Place };
QV_ENUM(TImageWrapMode, "Original", "Fit", "Stretch", "Tile", "Center", "Place")

// Shows Bitmap: the picture of MultiResBitmap that suits scale 1 when that has any (changes to
// Bitmap go back into that picture), else a bitmap of its own. Form text stores the
// MultiResBitmap when it has pictures, else the Bitmap.
class TImage : public TControl {
  QV_OBJECT(TImage)
  explicit TImage(TComponent* AOwner = nullptr);
  ~TImage() override;
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* v) { FBitmap->Assign(v); }
  TMultiResBitmap* MultiResBitmap() const { return FMultiResBitmap.get(); }
  void SetMultiResBitmap(TMultiResBitmap* v) { FMultiResBitmap->Assign(v); }
  // True when some picture of MultiResBitmap is not empty.
  bool HasMultiResPictures() const;
  TImageWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TImageWrapMode v);
  // Where the bitmap is drawn, in own coordinates.
  QRectF ImageRect() const;
  void Paint(QPainter& painter) override;

private:
  void MultiResChanged();
  void BitmapChanged();
  std::unique_ptr<TBitmap> FBitmap;
  std::unique_ptr<TMultiResBitmap> FMultiResBitmap;
  bool FSyncingBitmap = false;
  TImageWrapMode FWrapMode = TImageWrapMode::Fit;
};
