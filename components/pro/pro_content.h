#pragma once
// The Pro content controls: the image (a picture with a drawn placeholder, auto size, aspect
// keeping for a side set by script, and centring when nobody placed it) and the memo (a
// multi-line text field on a transparent memo). The third content control, the web browser,
// has its own file and comes with this header.

#include "components/pro/pro_control.h"
#include "components/pro/pro_webbrowser.h"

#include <memory>

class TCircle;
class TImage;
class TMemo;
class TPath;
class TQvProImage;

// The picture facade of an image's properties: both names read and write its source.
class TQvProImagePicture : public TObject {
  QV_OBJECT(TQvProImagePicture)
  explicit TQvProImagePicture(TQvProImage* AOwner) : FOwner(AOwner) {}
  QString FileName() const;
  void SetFileName(const QString& v);

private:
  TQvProImage* FOwner;
};

class TQvProImageProperties : public TObject {
  QV_OBJECT(TQvProImageProperties)
  explicit TQvProImageProperties(TQvProImage* AOwner);
  ~TQvProImageProperties() override;
  TQvProImagePicture* Picture() const { return FPicture.get(); }
  bool AutoSize() const { return FAutoSize; }
  // Turning it on sizes the image to its picture at once.
  void SetAutoSize(bool v);

private:
  TQvProImage* FOwner;
  std::unique_ptr<TQvProImagePicture> FPicture;
  bool FAutoSize = false;
};

class TQvProImage : public TQvProVisualControl {
  QV_OBJECT(TQvProImage)
  explicit TQvProImage(TComponent* AOwner = nullptr);
  ~TQvProImage() override;

  QString PictureSourcePath() const { return FPictureSourcePath; }
  void SetPictureSourcePath(const QString& v) { FPictureSourcePath = v; }
  // Created on first use.
  TQvProImageProperties* Properties();
  bool HasProperties() const { return FProperties != nullptr; }
  // A new source is taken by the settings; the current one is loaded again.
  void qvSetImage(const QString& ASource);
  // Sizes set so far no longer count as set by a script.
  void ResetSizeTracking();
  // The published size writers: besides sizing, they note that a script set that side.
  void SetWidth(float v);
  void SetHeight(float v);
  bool WidthSetByScript() const { return FWidthSetByScript; }
  bool HeightSetByScript() const { return FHeightSetByScript; }

  TImage* Image() const { return FImage; }
  TPath* PlaceholderMount() const { return FPlaceholderMount; }
  TCircle* PlaceholderSun() const { return FPlaceholderSun; }
  void ApplyAutoSize();

protected:
  void ApplyContentSettings() override;
  void Resize() override;

private:
  void PlacePlaceholder();
  void KeepAspect();
  void CentreWhenUnplaced();
  TImage* FImage = nullptr;
  QString FPictureSourcePath;
  TPath* FPlaceholderMount = nullptr;
  TCircle* FPlaceholderSun = nullptr;
  std::unique_ptr<TQvProImageProperties> FProperties;
  QString FLoadedPictureSource;
  bool FWidthSetByScript = false;
  bool FHeightSetByScript = false;
  bool FAutoSizingAxis = false;
  bool FReloadPending = false;  // qvSetImage asked for the current source again
};

class TQVProMemo : public TQvProVisualControl {
  QV_OBJECT(TQVProMemo)
  explicit TQVProMemo(TComponent* AOwner = nullptr);
  ~TQVProMemo() override;

  QString Text() const;
  void SetText(const QString& v);
  QString TextPrompt() const { return FTextPrompt; }
  void SetTextPrompt(const QString& v) { FTextPrompt = v; }
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  TTextSettings* qvTextSettings() const { return FTextSettings.get(); }
  void SetQvTextSettings(TTextSettings* Value);
  TMemo* Memo() const { return FMemo; }

  TNotifyEvent OnChange, OnChangeTracking;

protected:
  void ApplyContentSettings() override;

private:
  void ApplyTextSettings();
  static void InnerChanged(void* self, TObject*);
  static void InnerEnter(void* self, TObject*);
  static void InnerExit(void* self, TObject*);
  TMemo* FMemo = nullptr;
  QString FTextPrompt;
  // The memo's text looks (font and colour), put on its editor.
  std::unique_ptr<TTextSettings> FTextSettings;
};
