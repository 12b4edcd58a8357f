// TQvWebBrowser: the web browser scripts place on a form (AddNewWebBrowser) and the in-app
// browser shows. A UI pack browser that, 100 ms after every finished page load, turns the
// page's target="_blank" links into target="_self" ones, and whose script Navigate takes
// loose addresses: "example.org" (https:// is added) and Markdown links "[Docs](example.org)".
#pragma once

#include "platform/kit/web/webbrowser.h"

class TTimer;

// The address a script's loose text stands for: trimmed; a Markdown link "[text](address)"
// gives its address, trimmed; a text without "://" gets "https://". Blank texts stay empty.
QString QvNormalizeBrowserUrl(const QString& text);

class TQvWebBrowser : public TWebBrowser {
  QV_OBJECT(TQvWebBrowser)
  static constexpr int kNavigationFixDelayMs = 100;
  // Gives every link that would open a new window the target "_self".
  static const char* const kNavigationFixScript;

  explicit TQvWebBrowser(TComponent* AOwner = nullptr);
  ~TQvWebBrowser() override;

  // The script member: the normalised address, at once; blank texts do nothing.
  void ScriptNavigate(const QString& url);
  // Sets URL and leaves the navigation to the caller's Navigate().
  void SetURLWithoutNavigating(const QString& url);
  // Runs the link-target fix in the current page (nothing while no page exists).
  void ApplyLegacyNavigationFix();

  TTimer* NavigationFixTimer() const { return FNavigationFixTimer; }

protected:
  void LoadFinished(const QUrl& url, bool ok, int errorCode) override;

private:
  static void NavigationFixTimerTick(void* self, TObject* sender);
  TTimer* FNavigationFixTimer = nullptr;
  bool FDestroying = false;
};
