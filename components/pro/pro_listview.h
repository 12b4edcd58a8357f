#pragma once
// The Pro list view: ready-made cards (caption, detail, badge, accent colour) laid out as a
// list, an icon grid or a horizontal strip inside a scroll box, filtered by text, with an
// empty-state message. Each card links the record it was made for, if any.

#include "components/pro/pro_control.h"
#include "platform/component/weakref.h"

#include <QList>

class TCircle;
class TLayout;
class TScrollBox;

inline constexpr TAlphaColor kQvProCardBorder = 0xFFE2E8F0;
inline const char* const kQvProNoMatchText = "Eşleşen kayıt bulunamadı";

// Each of red, green and blue moved towards 255 by A/255; alpha 0xFF.
TAlphaColor LightenColor(TAlphaColor c, int a);
// The first letter, and the one after the first blank before the last character, in upper case.
QString QvInitials(const QString& text);

class TQvProItems : public TComponent {
  QV_OBJECT(TQvProItems)
  explicit TQvProItems(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  QString RecordGUID, QvCaption, QvText, QvText1, QvText2, QvText3, QvText4, QvText5, QvText6;
  QString QvImageSource1, QvImageSource2;
  // The value of a binding number (0 caption, 1 text, 2..7 texts 1..6, 8 and 9 the picture
  // sources, 10 the record id); empty for any other.
  QString Field(int number) const;
  void CopyFrom(const TQvProItems& other);
};

class TQvProListCard : public TRectangle {
  QV_OBJECT(TQvProListCard)
  explicit TQvProListCard(TComponent* AOwner = nullptr) : TRectangle(AOwner) {}
  QString SearchText;
  TAlphaColor AccentColor = 0;
  TRectangle* Accent = nullptr;
  TCircle* Avatar = nullptr;
  TText* AvatarText = nullptr;
  TText* TitleText = nullptr;
  TText* DetailText = nullptr;
  TRectangle* Badge = nullptr;
  TText* BadgeText = nullptr;
  // The record the card was made for; null for cards added with AddItem.
  TQvProItems* Item = nullptr;
  void ApplyGeometry(bool icon);
};

class TQvProListView : public TQvProVisualControl {
  QV_OBJECT(TQvProListView)
  explicit TQvProListView(TComponent* AOwner = nullptr);

  TQvProListViewSettings* ListSettings() const { return static_cast<TQvProListViewSettings*>(ProSettings()); }
  void SetListSettings(TQvProListViewSettings* v) { SetqvProSettings(v); }
  QString ListType() const { return FListType; }
  void SetListType(const QString& Value);
  TQvProListCard* AddItem(const QString& ACaption, const QString& ADetail, const QString& ABadge, TAlphaColor AAccentColor);
  void qvAddItem(TQvProItems* ASourceItem);
  void ClearList();
  void Filter(const QString& AText);
  TQvProItems* qvSelectedItem() const;
  QString qvSelectedItemData(qint32 AItemField) const;
  TNotifyEvent OnItemClick;

  const QList<TQvProListCard*>& Cards() const { return FCards; }
  TLayout* ItemsHost() const { return FItemsHost; }
  TScrollBox* ScrollBox() const { return FScrollBox; }
  TText* EmptyState() const { return FEmptyState; }
  qint32 SelectedItemIndex() const { return FSelectedItemIndex; }
  void LayoutCards();

protected:
  void ApplyContentSettings() override;
  void Resize() override;

private:
  void UpdateEmptyState();
  static void CardClick(void* self, TObject* sender);
  TScrollBox* FScrollBox = nullptr;
  TLayout* FItemsHost = nullptr;
  TText* FEmptyState = nullptr;
  QList<TQvProListCard*> FCards;
  QList<TQvProItems*> FLegacyItems;
  qint32 FSelectedItemIndex = -1;
  TWeakRef<TQvProListCard> FSelectedCard;
  bool FClicked = false;
  QString FListType = QStringLiteral("vertical");
  bool FLayingOut = false;
};
