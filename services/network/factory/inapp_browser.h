// The script object "InAppBrowser" (TQvInAppBrowser): Open(url) lays a sheet with a top bar, a
// back button and a web browser over the form the user is looking at; the back button or
// Close removes it. At most one sheet is open at a time.
#pragma once

#include "platform/ui/stdctrls.h"

class TForm;
class TQvWebBrowser;
class TwsCustomScripter;

// The sheet: a layout over the whole host form holding the background, the top bar
// ("LytTopBar") with its back button ("BtnGoBack"), and the browser.
class TQvInAppSheet : public TLayout {
  QV_OBJECT(TQvInAppSheet)
  explicit TQvInAppSheet(TComponent* AOwner = nullptr);
  ~TQvInAppSheet() override;
  TQvWebBrowser* Browser() const { return FBrowser; }

private:
  friend class TQvInAppBrowserService;
  TQvWebBrowser* FBrowser = nullptr;
};

class TQvInAppBrowserService {
public:
  TQvInAppBrowserService() = delete;
  static constexpr quint32 kDefaultBackground = 0xFFFFFFFF;

  // Nothing for a blank address or when no visible form can host the sheet; otherwise the
  // current sheet is replaced by a new one that navigates once the caller is done.
  static void Open(const QString& url);
  // Frees the current sheet (nothing when none is open).
  static void Close();
  static TQvInAppSheet* CurrentSheet();
  // The form a sheet would go on: the active form, else the main form; only a visible one.
  static TForm* HostForm();

  // Gives the "InAppBrowser" object's Open and Close their bodies (after the global object
  // registration, which defines them as placeholders).
  static void RegisterTo(TwsCustomScripter& scripter);
};
