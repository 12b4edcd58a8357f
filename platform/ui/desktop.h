// What the mobile platforms have and the desktop does not, so form texts and scripts that use
// it load and run: actions whose share sheet or camera is not here raise "not available on
// this platform"; sensors read 0; binding components bind nothing; the touch manager keeps
// its gestures; the style book keeps its data (original style books are not read).
#pragma once

#include "platform/ui/fmxobject.h"
#include "platform/ui/uitypes.h"
#include "platform/ui/graphics/textsettings.h"
#include "platform/ui/style.h"

#include <map>
#include <memory>

class TBrush;
class TBrushObject;

// An action: Execute fires OnExecute.
class TAction : public TFmxObject {
  QV_OBJECT(TAction)
  explicit TAction(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
  QString Text() const { return FText; }
  void SetText(const QString& v) { FText = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  virtual bool Execute();
  TNotifyEvent OnExecute;

private:
  QString FText;
  bool FEnabled = true;
};

// Actions of the share sheet and the camera: EInvalidOperation on the desktop.
class TShowShareSheetAction : public TAction {
  QV_OBJECT(TShowShareSheetAction)
  explicit TShowShareSheetAction(TComponent* AOwner = nullptr) : TAction(AOwner) {}
  bool Execute() override;
};

class TTakePhotoFromCameraAction : public TAction {
  QV_OBJECT(TTakePhotoFromCameraAction)
  explicit TTakePhotoFromCameraAction(TComponent* AOwner = nullptr) : TAction(AOwner) {}
  bool Execute() override;
};

class TTakePhotoFromLibraryAction : public TAction {
  QV_OBJECT(TTakePhotoFromLibraryAction)
  explicit TTakePhotoFromLibraryAction(TComponent* AOwner = nullptr) : TAction(AOwner) {}
  bool Execute() override;
};

class TActionList : public TFmxObject {
  QV_OBJECT(TActionList)
  explicit TActionList(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
};

// procedure(Sender; SensorCount: Integer; var ChosenSensorIndex: Integer): several sensors
// of the kind were found and the handler picks the one to use.
struct TSensorChoosingEvent : TEventOf<TObject*, qint32, qint32&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TSensorChoosingEvent")); }
};

// Sensors: Active can be set, every reading is 0. The desktop finds no sensor, so neither
// event fires unless a test raises it.
class TCustomSensor : public TFmxObject {
  QV_OBJECT(TCustomSensor)
  explicit TCustomSensor(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
  bool Active() const { return FActive; }
  void SetActive(bool v) { FActive = v; }
  double Reading() const { return 0; }
  TSensorChoosingEvent OnSensorChoosing;
  TNotifyEvent OnStateChanged;
  // Test seams: what a platform with sensors raises. Returns the index the handler chose
  // (0 when it left it).
  qint32 ChooseSensorForTest(qint32 sensorCount);
  void StateChangedForTest() { OnStateChanged.Invoke(this); }

private:
  bool FActive = false;
};

class TLocationSensor : public TCustomSensor {
  QV_OBJECT(TLocationSensor)
  explicit TLocationSensor(TComponent* AOwner = nullptr) : TCustomSensor(AOwner) {}
  double Latitude() const { return 0; }
  double Longitude() const { return 0; }
};

// Acceleration in m/s2; the desktop has no motion hardware, so readings stay 0 unless a test
// sets them.
class TMotionSensor : public TCustomSensor {
  QV_OBJECT(TMotionSensor)
  explicit TMotionSensor(TComponent* AOwner = nullptr) : TCustomSensor(AOwner) {}
  double AccelerationX() const { return FAcceleration[0]; }
  double AccelerationY() const { return FAcceleration[1]; }
  double AccelerationZ() const { return FAcceleration[2]; }
  // Test seam: the readings a sensor would deliver.
  void SetReadingsForTest(double x, double y, double z) { FAcceleration[0] = x, FAcceleration[1] = y, FAcceleration[2] = z; }

private:
  double FAcceleration[3] = {0, 0, 0};
};

class TOrientationSensor : public TCustomSensor {
  QV_OBJECT(TOrientationSensor)
  explicit TOrientationSensor(TComponent* AOwner = nullptr) : TCustomSensor(AOwner) {}
  double TiltX() const { return 0; }
  double TiltY() const { return 0; }
  double TiltZ() const { return 0; }
  double HeadingX() const { return 0; }
};

// Live bindings: kept in form text, bind nothing.
class TBindingsList : public TFmxObject {
  QV_OBJECT(TBindingsList)
  explicit TBindingsList(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
};

class TBindSourceDB : public TFmxObject {
  QV_OBJECT(TBindSourceDB)
  explicit TBindSourceDB(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
};

class TLinkListControlToField : public TFmxObject {
  QV_OBJECT(TLinkListControlToField)
  explicit TLinkListControlToField(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
  QString FieldName() const { return FFieldName; }
  void SetFieldName(const QString& v) { FFieldName = v; }

private:
  QString FFieldName;
};

// The gestures a form or control wants; no touch input reaches them on the desktop.
class TGestureManager : public TFmxObject {
  QV_OBJECT(TGestureManager)
  explicit TGestureManager(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
};

class TTouchManager : public TPersistent {
  QV_OBJECT(TTouchManager)
  TTouchManager() = default;
  quint32 InteractiveGestures() const { return FGestures; }
  void SetInteractiveGestures(quint32 v) { FGestures = v; }

private:
  quint32 FGestures = 0;
};

// A style book: its resource text is kept as it came; our styles are code. It holds our own
// style data: the text settings a look gives its text, by style name ("buttonstyle",
// "labelstyle", a StyleLookup of one's own; the case does not matter). A text control on a
// form whose StyleBook this is takes them where its StyledSettings leaves them to the style.
// It also defines styles of its own, by name, with their parts: a styled control of such a
// form takes the book's style before the built-in one of that name, and makes its parts as
// soon as it joins the form. The data is set by code and never written to form text. A change
// to it (and the book's end) re-applies the looks it touches on every form using the book.
class TStyleBook : public TFmxObject {
  QV_OBJECT(TStyleBook)
  explicit TStyleBook(TComponent* AOwner = nullptr);
  ~TStyleBook() override;
  QString FileName() const { return FFileName; }
  void SetFileName(const QString& v) { FFileName = v; }
  bool UseStyleManager() const { return FUseStyleManager; }
  void SetUseStyleManager(bool v) { FUseStyleManager = v; }
  // Copies `settings` as the style's text settings; null removes the style's entry.
  void SetStyleTextSettings(const QString& styleName, const TTextSettings* settings);
  // The style's text settings, or null when the book has none for it.
  const TTextSettings* StyleTextSettings(const QString& styleName) const;
  // Defines (or replaces) the style `style.Name` (any case) with its parts.
  void SetStyle(const TStyleDescription& style);
  void RemoveStyle(const QString& styleName);
  // The book's style of that name, or null.
  const TStyleDescription* Style(const QString& styleName) const;
  // Removes every style's data set by code: text settings, styles and the brush resources
  // SetBrushResource made. Brush objects the book holds as children from form text stay (they
  // belong to the form's text, like any other component of it).
  void ClearStyles();
  // The lower-case names of the styles (`Style`) and of the text settings the book defines.
  QStringList StyleNames() const;
  QStringList TextStyleNames() const;

private:
  // Re-applies, on every form using the book, the looks named (lower case).
  void LooksChanged(const QStringList& styleNames, const QStringList& textStyleNames) const;
  QString FFileName;
  std::map<QString, TStyleDescription> FStyles;  // by lower-case style name
  bool FUseStyleManager = false;
  std::map<QString, std::unique_ptr<TTextSettings>> FTextStyles;  // by lower-case style name

  // ---- brush resources ----
  // The book's brush resources are the TBrushObject children it holds (from form text, or
  // added here); Resource brushes on a form using the book find them by style name.
public:
  // The brush object of that style name among the book's children (the case does not
  // matter; the first one in child order), or null.
  TBrushObject* FindBrushObject(const QString& styleName) const;
  // Copies `brush` into the book's brush object of that style name, made (owned by the book,
  // so never written to form text) when there is none; null `brush` frees a brush object the
  // book made. Returns the brush object (null after removing).
  TBrushObject* SetBrushResource(const QString& styleName, const TBrush* brush);
};

class TForm;

// Re-applies the looks of the styled controls of `form` that the named styles (lower case)
// decide: a control whose look (StyleLookup or its class's default) is one of `styleNames`
// makes its parts anew from the style it resolves now (the form's StyleBook, else the
// built-ins), as does one the StyleBook now defines a look for; a text control whose look is one
// of `textStyleNames` takes the text settings anew. Nothing happens on a form being destroyed.
void RelookStyledControls(TForm* form, const QStringList& styleNames, const QStringList& textStyleNames);
