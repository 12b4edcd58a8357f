#pragma once
// The script base form: a form a script builds entirely in code. Every instance carries the
// same named components (safe-area spacer, top bar with back button, title and menu button,
// waiting indicator, orientation sensor, actions, binding sources, a hidden picture and a
// hidden list view); subclasses add theirs in InitializeForm.
//
// A C++ constructor cannot reach a subclass's override, so instances come from the factories:
// CreateNew constructs, builds the fixed components and calls InitializeForm; Create does the
// same and then reports the form to the component-created hook.

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/geometry.h"
#include "scriptapi/forms/form_chrome.h"

#include <QList>
#include <QStringList>

class TBitmapAnimation;
class TDataSet;
class TImage;
class TKitWaitingIndicator;
class TListViewItem;
class TqvButton;
class TqvListView;
class TqvRectangle;
class TRectangle;
class TText;

enum class TOrientationSensorType { Compass1D, Compass2D, Compass3D, Inclinometer1D, Inclinometer2D, Inclinometer3D,
                                    Distance1D, Distance2D, Distance3D };
QV_ENUM(TOrientationSensorType, "Compass1D", "Compass2D", "Compass3D", "Inclinometer1D", "Inclinometer2D",
        "Inclinometer3D", "Distance1D", "Distance2D", "Distance3D")

// Grid colouring settings scripts keep on a form; nothing reads them.
class TQVGridDefaultDrawCell : public TPersistent {
  QV_OBJECT(TQVGridDefaultDrawCell)
  TQVGridDefaultDrawCell() = default;
  QString ColorControlCellValue() const { return FColorControlCellValue; }
  void SetColorControlCellValue(const QString& v) { FColorControlCellValue = v; }
  qint32 ColorControlColID() const { return FColorControlColID; }
  void SetColorControlColID(qint32 v) { FColorControlColID = v; }
  bool UseDefaultDrawCell() const { return FUseDefaultDrawCell; }
  void SetUseDefaultDrawCell(bool v) { FUseDefaultDrawCell = v; }
  void Assign(const TPersistent* source) override;

private:
  QString FColorControlCellValue;
  qint32 FColorControlColID = 0;
  bool FUseDefaultDrawCell = false;
};

// A sensor the platform offers when the orientation sensor chooses one.
struct TQvSensorCandidate {
  bool IsOrientationSensor = false;
  QStringList AvailableProperties;
};

class TFrmQuorvelBasisForm : public TForm, public IQvTopBarVolumeForm {
  QV_OBJECT(TFrmQuorvelBasisForm)
  ~TFrmQuorvelBasisForm() override;

  // Built, without the component-created hook.
  template <class T = TFrmQuorvelBasisForm>
  static T* CreateNewOf(TComponent* AOwner) {
    auto* form = new T(AOwner);
    form->BuildOrFree();
    return form;
  }
  // Built, then reported to the component-created hook.
  template <class T = TFrmQuorvelBasisForm>
  static T* CreateOf(TComponent* AOwner) {
    T* form = CreateNewOf<T>(AOwner);
    form->ReportCreated();
    return form;
  }
  static TFrmQuorvelBasisForm* Create(TComponent* AOwner) { return CreateOf<>(AOwner); }
  static TFrmQuorvelBasisForm* CreateNew(TComponent* AOwner) { return CreateNewOf<>(AOwner); }

  // The fixed components were built (once).
  bool Initialized() const { return FInitialized; }
  bool IsModalRun() const { return FIsModalRun; }

  void Run();
  void RunModal();
  void qvShow();
  void qvHide();
  void qvSetCaption(const QString& ACaption);
  float qvWidth() const;
  float qvHeight() const;
  TComponent* qvFindComponent(const QString& AObjectName) const;
  void ApplyStatusBarStyle();
  void ApplyVolumeChrome() override;
  bool TopBarVolume() const override { return FTopBarVolume; }
  bool qvTopBarVolume() const { return FTopBarVolume; }
  void SetqvTopBarVolume(bool v);
  QString qvStatusBarStyle() const { return FStatusBarStyle; }
  void SetqvStatusBarStyle(const QString& v);
  // "light", "dark", or "" (automatic) from the stored style.
  QString EffectiveStatusBarStyle() const;
  TQVGridDefaultDrawCell* FormGridDefaultDrawCell();
  TOrientationSensorType FormOrientationSensorType() const { return FFormOrientationSensorType; }
  void SetFormOrientationSensorType(TOrientationSensorType v) { FFormOrientationSensorType = v; }
  TRectF SafeAreaInsets() const { return FSafeAreaInsets; }
  // The platform reported new insets: stored, the chrome laid out again, OnSafeAreaChanged.
  void SafeAreaInsetsChanged(const TRectF& insets);
  // The sensor choice: the first orientation sensor offering HeadingX (Compass2D) or TiltX;
  // -1 keeps the platform's default.
  int ChooseOrientationSensor(const QList<TQvSensorCandidate>& candidates) const;

  // The back handler of natively built forms (scripts' forms get the navigation's).
  void BtnGoBackClick(TObject* Sender);

  // The process-wide history list of the back button.
  static QList<TFrmQuorvelBasisForm*> History();
  static void ClearHistoryForTesting();

  // Components (published).
  TRectangle* FSafeAreaTopSpacer = nullptr;
  TqvRectangle* LytTopBar = nullptr;
  TqvButton* BtnGoBack = nullptr;
  TqvButton* BtnFormMenu = nullptr;
  TText* LblFormTitle = nullptr;
  TActionList* FormActionList = nullptr;
  TShowShareSheetAction* ShowShareSheet = nullptr;
  TAction* AnAction = nullptr;
  TTakePhotoFromCameraAction* TakePhotoFromCamera = nullptr;
  TImage* FormPicture = nullptr;
  TqvButton* BtnFormPictureShare = nullptr;
  TBindSourceDB* FormBindSourceDB = nullptr;
  TBindingsList* FormBindingsList = nullptr;
  TStyleBook* StyleBook1 = nullptr;
  TqvListView* FormQvListView = nullptr;
  TBitmapAnimation* BitmapAnimation1 = nullptr;
  TKitWaitingIndicator* FormWaiting = nullptr;
  TOrientationSensor* FormOrientationSensor = nullptr;

  // Initial values of the script-visible event variables.
  TObject* OwnerObject = nullptr;
  TObject* qvSenderItem = nullptr;
  TObject* qvSender = nullptr;
  qint32 qvSenderRow = 0, qvSenderCol = 0;
  float qvSenderMousePosX = 0, qvSenderMousePosY = 0;
  quint16 qvSenderKey = 0;
  QChar qvSenderKeyChar;
  TShiftState qvSenderKeyShift;
  QString qvSenderNavigateURL;
  bool qvSenderNavigateCancel = false, qvSenderNavigateSuccess = false;
  qint32 qvSenderNavigateErrorCode = 0;
  QString qvTopic, qvPayload, qvSenderClientID;
  bool qvCanClose = false;
  bool qvVKVisible = false;
  float qvVKBoundsLeft = 0, qvVKBoundsRight = 0, qvVKBoundsWidth = 0, qvVKBoundsHeight = 0;
  TGestureEventInfo qvFormGestureEvent, qvObjectGestureEvent;
  qint32 qvFormGestureEvent_GestureID = 0, qvObjectGestureEvent_GestureID = 0;
  float qvFormMousePosX = 0, qvFormMousePosY = 0;
  TControl* NewObject = nullptr;

  // Use the factories: a bare instance has none of the fixed components.
  explicit TFrmQuorvelBasisForm(TComponent* AOwner = nullptr);
  // Builds the fixed components and runs InitializeForm (once); frees the form and rethrows
  // when building fails.
  void BuildOrFree();
  void ReportCreated();

protected:
  // Where subclasses add their components (after the fixed ones).
  virtual void InitializeForm() {}
  template <class T>
  T* Add(const char* name, TFmxObject* parent);

private:
  void BuildFixedComponents();
  void LayoutTopBar();
  static void PushHistory(TFrmQuorvelBasisForm* form);

  bool FInitialized = false;
  bool FIsModalRun = false;
  TOrientationSensorType FFormOrientationSensorType = TOrientationSensorType::Compass1D;
  TQVGridDefaultDrawCell* FFormGridDefaultDrawCell = nullptr;
  TRectF FSafeAreaInsets;
  bool FTopBarVolume = true;
  QString FStatusBarStyle;
};

template <class T>
T* TFrmQuorvelBasisForm::Add(const char* name, TFmxObject* parent) {
  auto* c = new T(this);
  c->SetName(QString::fromLatin1(name));
  if (parent) c->SetParent(parent);
  return c;
}
