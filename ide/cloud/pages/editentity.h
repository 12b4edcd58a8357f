#pragma once
// The name editor: a modal overlay in which the firm and project pages create or rename an entity.
// The owner reads IsCreate, EntityGUID and EntityName in FOnConfirmed; a blank name is refused
// silently (the overlay stays).
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

class TEdit;
class TKitButton;
class TRectangle;

class TFrameEditEntity : public TFrame {
public:
  explicit TFrameEditEntity(TComponent* AOwner = nullptr);

  static constexpr float kHeight = 200;

  void ShowCreate(const QString& ATitle, int AMaxLength);
  void ShowEdit(const QString& ATitle, const QString& AName, const QString& AEntityGUID, int AMaxLength);
  void HideModal();
  bool HandleEscape();
  QString EntityName() const;
  bool IsCreate() const { return FIsCreate; }
  const QString& EntityGUID() const { return FEntityGUID; }

  void EditKeyDown(quint16& AKey, QChar& AKeyChar);
  void BtnSaveClick();
  void BtnCancelClick();
  void RectOverlayClick() { BtnCancelClick(); }

  TRectangle* RectOverlay = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TLayout* LytContent = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblName = nullptr;
  TEdit* EdtName = nullptr;
  TLabel* LblDescription = nullptr;
  TEdit* EdtDescription = nullptr;
  TLayout* LytButtons = nullptr;
  TKitButton* BtnSave = nullptr;
  TKitButton* BtnCancel = nullptr;

  TNotifyEvent FOnConfirmed, FOnCancelled;

private:
  void Prepare(const QString& ATitle, int AMaxLength);
  void Present();
  bool FIsCreate = false;
  QString FEntityGUID;
};
