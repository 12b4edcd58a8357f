#pragma once
// The API debug window: one completed cloud request, shown modally while the setting "debugHttp" is
// on: the resource, "METHOD  OK  HTTP n" with the address, and the request and reply bodies prepared
// for display (secrets masked). Built in code; created, shown and freed on the UI thread only.

#include "platform/ui/form.h"

class TKitButton;
class TLabel;
class TLayout;
class TMemo;
class TSplitter;
struct THttpDebugView;

class TFrmHttpDebug : public TForm {
public:
  explicit TFrmHttpDebug(TComponent* AOwner);

  // Prepares the texts (the current bearer token masked too) and shows the window modally; returns
  // when it is closed. From another thread the showing is handed to the UI thread and the caller
  // waits.
  static void ShowDebug(const QString& ATitle, const QString& AMethod, const QString& AUrl,
                        const QString& ARequestBody, const QString& AResponseBody, int AHttpStatus, bool AHttpOk);
  // Shows prepared texts the same way.
  static void ShowView(const THttpDebugView& AView);
  // Fills the controls from prepared texts.
  void Fill(const THttpDebugView& AView);

  TLayout* LytRoot = nullptr;
  TLayout* LytTop = nullptr;
  TLayout* LytBottom = nullptr;
  TLayout* LytReq = nullptr;
  TLayout* LytRes = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblMeta = nullptr;
  TLabel* LblReq = nullptr;
  TLabel* LblRes = nullptr;
  TMemo* MemoRequest = nullptr;
  TMemo* MemoResponse = nullptr;
  TKitButton* BtnClose = nullptr;
  TSplitter* Split = nullptr;
};
