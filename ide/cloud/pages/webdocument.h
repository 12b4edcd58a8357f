#pragma once
// The web document page: the terms of service or the privacy policy in an embedded browser made
// at the first navigation. The same address is not loaded twice in a row; Back forgets it. A
// failed navigation or load shows in the red line and in the log.
#include "ide/model/apptypes.h"
#include "platform/ui/stdctrls.h"

class TKitButton;
class TRectangle;
class TWebBrowser;

class TFrameWebDocument : public TFrame {
public:
  explicit TFrameWebDocument(TComponent* AOwner = nullptr);

  void ApplyStrings();
  void ActivatePage();
  void BtnBackClick();
  void LoadDocument(const QString& AUrl, const QString& ATitle);
  void ShowLoadError(const QString& AText);
  const QString& LoadedUrl() const { return FLoadedUrl; }
  // Null until the first navigation.
  TWebBrowser* Browser() const { return WebBrowser; }

  TRectangle* RectBg = nullptr;
  TLayout* LytRoot = nullptr;
  TLayout* LytHeader = nullptr;
  TKitButton* BtnBack = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblError = nullptr;
  TWebBrowser* WebBrowser = nullptr;

  TAppPageEvent FOnGoTo;
  TAppPage FReturnPage = apLogin;

private:
  void EnsureBrowser();
  void GoTo(TAppPage APage);
  QString FLoadedUrl;
};
