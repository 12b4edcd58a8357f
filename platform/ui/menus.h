// Pop-up menus on QMenu (TMenuItem children, nested for sub-menus) and TPopup, a panel shown
// over its form at a place; a press outside it closes it.
#pragma once

#include "platform/ui/stdctrls.h"

#include <memory>

class QMenu;

class TMenuItem : public TFmxObject {
  QV_OBJECT(TMenuItem)
  explicit TMenuItem(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
  QString Text() const { return FText; }
  void SetText(const QString& v) { FText = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  bool IsChecked() const { return FIsChecked; }
  void SetIsChecked(bool v) { FIsChecked = v; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool v) { FAutoCheck = v; }
  QString ShortCut() const { return FShortCut; }
  void SetShortCut(const QString& v) { FShortCut = v; }
  int ItemsCount() const;
  TMenuItem* Items(int index) const;
  // Fires OnClick (AutoCheck toggles IsChecked first).
  void Click();
  TNotifyEvent OnClick;

private:
  QString FText, FShortCut;
  bool FEnabled = true, FVisible = true, FIsChecked = false, FAutoCheck = false;
};

class TPopupMenu : public TFmxObject {
  QV_OBJECT(TPopupMenu)
  explicit TPopupMenu(TComponent* AOwner = nullptr);
  ~TPopupMenu() override;
  int ItemsCount() const;
  TMenuItem* Items(int index) const;
  // Shows the menu at a screen point; returns at once, the choice comes through OnClick.
  void Popup(float x, float y);
  void CloseMenu();
  bool IsOpen() const;
  // The Qt menu built from the items (for tests and hosts); rebuilt on every Popup.
  QMenu* Menu();
  TNotifyEvent OnPopup;

private:
  void Build(QMenu* menu, TFmxObject* parent);
  std::unique_ptr<QMenu> FMenu;
};

// A panel over its form: IsOpen shows it at PlacementTarget's bottom-left (or where it is);
// a press anywhere outside it closes it.
class TPopup : public TStyledControl {
  QV_OBJECT(TPopup)
  explicit TPopup(TComponent* AOwner = nullptr);
  ~TPopup() override;
  bool IsOpen() const { return FIsOpen; }
  void SetIsOpen(bool v);
  void Popup() { SetIsOpen(true); }
  void ClosePopup() { SetIsOpen(false); }
  TControl* PlacementTarget() const { return FTarget; }
  void SetPlacementTarget(TControl* v);
  void Notification(TComponent* AComponent, TOperation operation) override;
  void Paint(QPainter& painter) override;
  TNotifyEvent OnPopup, OnClosePopup;

private:
  QObject* FWatcher = nullptr;
  TControl* FTarget = nullptr;
  bool FIsOpen = false;
};
