#pragma once
// The Pro web browser: the UI pack's browser inside a Pro frame (1 px margins), with loading of
// local HTML files in any common encoding (pro_htmlfile). The inner browser starts no web
// engine until the control is shown or a page is asked for, so creating one (the API export
// probes every class) costs no engine. Every event carries the Pro browser as sender.

#include "components/pro/pro_control.h"

class TWebBrowser;

class TQVProWebBrowser : public TQvProVisualControl {
  QV_OBJECT(TQVProWebBrowser)
  explicit TQVProWebBrowser(TComponent* AOwner = nullptr);
  ~TQVProWebBrowser() override;

  QString URL() const;
  void SetURL(const QString& v);
  bool CanGoBack() const;
  bool CanGoForward() const;

  void Navigate(const QString& AURL);
  void GoBack();
  void GoForward();
  void Reload();
  // Decodes the file (byte-order marks, UTF-8, the ANSI code page), writes it as ASCII with
  // character references and shows it with no base address. EFileNotFoundException with the
  // expanded path when there is no such file.
  void LoadFile(const QString& AFileName);
  // Stops, reloads the page without the cache and clears the cache; never raises.
  void ClearCache();
  // Runs the script in the page; no result reaches the script.
  void EvaluateJavaScript(const QString& AJavaScript);
  // Shows the text as the page, with no base address.
  void LoadHTML(const QString& AHTML);

  TWebBrowser* Browser() const { return FBrowser; }

  TNotifyEvent OnDidStartLoad, OnDidFinishLoad, OnDidFailLoadWithError, OnBeforeNavigate, OnNavigateComplete;

private:
  static void InnerStarted(void* self, TObject*);
  static void InnerFinished(void* self, TObject*);
  static void InnerFailed(void* self, TObject*);
  static void InnerBeforeNavigate(void* self, TObject*, QString);
  TWebBrowser* FBrowser = nullptr;
};
