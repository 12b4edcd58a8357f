// TForm: a top-level window. Its peer is a window of its own; Position is the window's
// client origin and Width/Height its client size. Closing asks OnCloseQuery, then OnClose
// chooses what happens (hide, free, minimize, nothing); closing the main form ends the
// application. ShowModal pumps the application one message at a time until ModalResult is
// set, without starting a nested Qt event loop.
#pragma once

#include "platform/ui/control.h"

class TForm : public TControl {
  QV_OBJECT(TForm)
  explicit TForm(TComponent* AOwner = nullptr);
  ~TForm() override;

  QString Caption() const;
  void SetCaption(const QString& value);
  float ClientWidth() const { return Width(); }
  float ClientHeight() const { return Height(); }
  void SetClientWidth(float v) { SetWidth(v); }
  void SetClientHeight(float v) { SetHeight(v); }

  void Show();
  void Hide();
  // Runs the close protocol (OnCloseQuery, OnClose and the close action).
  void Close();
  // True when OnCloseQuery lets the form close.
  virtual bool CloseQuery();
  // Frees the form once the events that are running have finished.
  void Release();

  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }
  bool IsModal() const { return FModal; }
  // Shows the form modally and returns its ModalResult (mrCancel when it was closed or the
  // application ended). EInvalidOperation "Cannot make a visible window modal" when shown.
  TModalResult ShowModal();

  // Fires OnCreate after the layout.
  void Loaded() override;

  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnShow, OnHide, OnCreate, OnDestroy, OnActivate;

protected:
  virtual void DoClose(TCloseAction& action);
  // Called when the form becomes visible (fires OnShow) and hidden (fires OnHide).
  virtual void DoShow();
  virtual void DoHide();
  void UpdatePeerVisibility() override;
  void ParentChanged() override {}

private:
  bool FModal = false;
  bool FFreeAfterModal = false;
  TModalResult FModalResult = mrNone;
};
