// TForm: a top-level window. Its peer is a window of its own; Position is the window's
// client origin and Width/Height its client size. Closing asks OnCloseQuery, then OnClose
// chooses what happens (hide, free, minimize, nothing); closing the main form ends the
// application. ShowModal pumps the application one message at a time until ModalResult is
// set, without starting a nested Qt event loop.
#pragma once

#include "platform/ui/control.h"

#include <functional>
#include <memory>

enum TFormPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                     poMainFormCenter, poOwnerFormCenter };
QV_ENUM(TFormPosition, "Designed", "Default", "DefaultPosOnly", "DefaultSizeOnly", "ScreenCenter", "DesktopCenter",
        "MainFormCenter", "OwnerFormCenter")
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
QV_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")
enum class TFmxFormBorderStyle { None, Single, Sizeable, ToolWindow, SizeToolWin };
QV_ENUM(TFmxFormBorderStyle, "None", "Single", "Sizeable", "ToolWindow", "SizeToolWin")
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
QV_ENUM(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")
using TBorderIcons = TSet<TBorderIcon>;
QV_SET(TBorderIcons, TBorderIcon)

class TForm : public TControl {
  QV_OBJECT(TForm)
  explicit TForm(TComponent* AOwner = nullptr);
  ~TForm() override;
  // A form built in code, without a form text (the same as Create here).
  static TForm* CreateNew(TComponent* AOwner) { return new TForm(AOwner); }

  QString Caption() const;
  void SetCaption(const QString& value);
  float ClientWidth() const { return Width(); }
  float ClientHeight() const { return Height(); }
  void SetClientWidth(float v) { SetWidth(v); }
  void SetClientHeight(float v) { SetHeight(v); }
  // A fixed border (Single, ToolWindow) stops the user resizing the window, not the code.
  void SetBounds(float x, float y, float w, float h) override;
  // The outer size (with the window frame) and the window's place on the screen.
  float FormWidth() const;
  float FormHeight() const;
  void SetFormWidth(float v);
  void SetFormHeight(float v);
  float Left() const { return Position()->X(); }
  float Top() const { return Position()->Y(); }
  void SetLeft(float v) { Position()->SetX(v); }
  void SetTop(float v) { Position()->SetY(v); }
  // Where the form goes when shown (centred kinds centre it on the screen, the main form or
  // the owner form).
  TFormPosition FormPosition() const { return FFormPosition; }
  void SetFormPosition(TFormPosition v) { FFormPosition = v; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState v);
  TFmxFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFmxFormBorderStyle v);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons v);
  // The background: None (the default) leaves the window's own colour.
  TBrush* Fill() const { return FFill.get(); }
  void SetFill(TBrush* v) { FFill->Assign(v); }
  void Paint(QPainter& painter) override;
  TComponent* StyleBook() const { return FStyleBook; }
  void SetStyleBook(TComponent* v);
  // The control that has the focus on this form (null: none); setting it focuses it.
  TControl* ActiveControl() const;
  void SetActiveControl(TControl* c);
  // Moves the focus to the next (or previous) focusable control by TabOrder, wrapping
  // round; returns the control focused or null.
  TControl* SelectNext(TControl* from, bool forward);
  // The controls Tab visits, in order.
  QList<TControl*> TabList() const;

  // The key route of a key press that reached `source` (the focused control or the form):
  // the form's OnKeyDown first, then the control's KeyDown and its native editor, then
  // DialogKey to the control and over the form's controls depth first, then Tab and
  // Shift+Tab. Zeroing Key and KeyChar stops it anywhere. True when something took it.
  bool RouteKeyDown(TControl* source, quint16& key, QChar& keyChar, TShiftState shift,
                    const std::function<bool()>& native = {});

  // Events of the mobile platforms; the desktop never raises them, hosts and tests inject.
  void VirtualKeyboardChanged(bool shown, const TRectF& bounds);
  void SafeAreaChanged();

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
  TNotifyEvent OnShow, OnHide, OnCreate, OnDestroy, OnActivate, OnDeactivate, OnSafeAreaChanged;
  TVirtualKeyboardEvent OnVirtualKeyboardShown, OnVirtualKeyboardHidden;

  void Notification(TComponent* AComponent, TOperation operation) override;
  // Called by the window: activation and deactivation.
  void Activated();
  void Deactivated();

protected:
  virtual void DoClose(TCloseAction& action);
  // Called when the form becomes visible (fires OnShow) and hidden (fires OnHide).
  virtual void DoShow();
  virtual void DoHide();
  void UpdatePeerVisibility() override;
  void ParentChanged() override {}
  // Places the window as FormPosition says (when it is first shown).
  void ApplyFormPosition();
  void UpdateWindowFlags();
  bool HasFixedBorder() const;

private:
  bool FModal = false;
  bool FFreeAfterModal = false;
  TModalResult FModalResult = mrNone;
  TFormPosition FFormPosition = poDefaultPosOnly;
  TWindowState FWindowState = wsNormal;
  TFmxFormBorderStyle FBorderStyle = TFmxFormBorderStyle::Sizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TComponent* FStyleBook = nullptr;
  std::unique_ptr<TBrush> FFill;
};
