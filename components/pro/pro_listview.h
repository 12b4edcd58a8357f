#pragma once
// The Pro list view: ready-made cards (caption, detail, badge, accent colour) or cards drawn
// from a template panel, laid out as a list, an icon grid or a horizontal strip inside a
// scroll box, filtered by text, with an empty-state message. Each card links the record it was
// made for, if any.
//
// The list keeps one light record per card (its data, its place and its filter state) and
// gives a card its controls only while it lies in or near the viewport, so a long list costs
// little more than its data. Once Cards() or TemplateCards() was called, every card of its kind
// has its controls from then on; AddItem keeps the controls of the card it returns.

#include "components/pro/pro_control.h"
#include "platform/component/weakref.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class TCircle;
class TDataSet;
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
  // Sets the value of a binding number 0..10; any other number is ignored.
  void SetField(int number, const QString& value);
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

// The card template of a list view: the controls placed on it with a binding number each
// (0 caption, 1 text, 2..7 texts 1..6, 8 and 9 the picture sources). Labels and images are
// drawn again on every template card with the record's value of their binding.
class TQvProListViewDesignerPanel : public TQvProVisualControl {
  QV_OBJECT(TQvProListViewDesignerPanel)
  explicit TQvProListViewDesignerPanel(TComponent* AOwner = nullptr);

  struct TBinding {
    TWeakRef<TControl> Control;
    qint32 ItemBindParam = 0;
  };
  // In adding order; a freed control stays in the list and draws nothing.
  const QList<TBinding>& Bindings() const { return FBindings; }
  // Nothing for nil; the object is parented to the panel; a control gets hit test off and is
  // bound to `AItemBindParam`.
  void AddPanelObject(TFmxObject* AComponent, qint32 AItemBindParam);

private:
  QList<TBinding> FBindings;
};

class TQvProListView : public TQvProVisualControl {
  QV_OBJECT(TQvProListView)
  explicit TQvProListView(TComponent* AOwner = nullptr);
  ~TQvProListView() override;

  TQvProListViewSettings* ListSettings() const { return static_cast<TQvProListViewSettings*>(ProSettings()); }
  void SetListSettings(TQvProListViewSettings* v) { SetqvProSettings(v); }
  QString ListType() const { return FListType; }
  void SetListType(const QString& Value);
  TQvProListCard* AddItem(const QString& ACaption, const QString& ADetail, const QString& ABadge, TAlphaColor AAccentColor);
  // AddItem without handing out the card: the card has its controls only while it is in view
  // (what the script method does).
  void AddLightItem(const QString& ACaption, const QString& ADetail, const QString& ABadge, TAlphaColor AAccentColor);
  void qvAddItem(TQvProItems* ASourceItem);
  // Clears the list and adds one record per row of an active dataset, laying out once.
  void qvLoadProListViewDataFromDataset(TDataSet* ASource);
  TQvProListViewDesignerPanel* DesignerPanel() const { return FDesignerPanel.Get(); }
  // Stores the template and hides it (nil allowed).
  void SetDesignerPanel(TQvProListViewDesignerPanel* ADesignerPanel);
  void ClearList();
  void Filter(const QString& AText);
  TQvProItems* qvSelectedItem() const;
  QString qvSelectedItemData(qint32 AItemField) const;
  TNotifyEvent OnItemClick;

  // Every ready-made card and every template card, in adding order. The first call gives each
  // card of the kind its controls, and so does every add after it (the list is kept current).
  const QList<TQvProListCard*>& Cards() const;
  const QList<TRectangle*>& TemplateCards() const;
  // How many cards there are, and how many have their controls now (without making any).
  int CardCount() const { return int(FReady.size() + FTemplate.size()); }
  int MaterialisedCount() const;
  TLayout* ItemsHost() const { return FItemsHost; }
  TScrollBox* ScrollBox() const { return FScrollBox; }
  TText* EmptyState() const { return FEmptyState; }
  qint32 SelectedItemIndex() const { return FSelectedItemIndex; }
  // Lays every card out again.
  void LayoutCards();

protected:
  void ApplyContentSettings() override;
  void Resize() override;

private:
  // What places the cards: computed from the settings, the list type and the scroll box.
  struct TMetrics {
    bool Horizontal = false, Icon = false, Template = false;
    float Space = 0, PadLeft = 0, PadTop = 0, PadRight = 0, PadBottom = 0;
    float AW = 0, AH = 0, CW = 0, CH = 0, X0 = 0;
    int Cols = 1, PerColumn = 1;
    bool operator==(const TMetrics&) const = default;
  };
  TMetrics Metrics() const;
  // Bounds of the k-th shown card, and of the items host for n shown cards.
  QRectF CardBounds(const TMetrics& m, int k) const;
  QRectF HostBounds(const TMetrics& m, int n) const;
  // A snapshot of the template panel, shared by the cards drawn from it.
  struct TTemplateShape;
  // One card, with or without its controls.
  struct TCardRecord {
    TQvProItems* Item = nullptr;  // the record (always set on template cards)
    QString Caption, Detail, Badge;  // ready-made cards
    TAlphaColor Accent = 0;
    std::shared_ptr<const TTemplateShape> Shape;  // template cards
    QStringList Values;  // template cards: each part's value, as it was when the card was added
    QRectF Bounds;  // where the last layout that showed it placed it
    bool Placed = false, Icon = false, Shown = true;
    bool Keep = false;  // its controls stay once made
    TRectangle* Control = nullptr;
  };
  std::vector<TCardRecord>& Records(bool tpl) { return tpl ? FTemplate : FReady; }
  // What Filter looks in, in lower case (made when asked: a long list keeps no copy).
  static QString SearchText(const TCardRecord& r);
  void PlaceRecord(const TMetrics& m, int k, TCardRecord& r);
  void FinishLayout(const TMetrics& m, int n);
  // After an add: places only the new card when the last layout still holds, else lays out all.
  void LayoutAdded(bool tpl, int index);
  void UpdateEmptyState();
  void FreeCards();
  void FreeItems();
  int AddReadyRecord(const QString& caption, const QString& detail, const QString& badge, TAlphaColor accent,
                     TQvProItems* item);
  std::shared_ptr<const TTemplateShape> TemplateShape();
  // Gives a card its controls (parented to the items host, placed as its record says).
  TRectangle* Materialise(bool tpl, int index);
  void Release(bool tpl, int index);
  TQvProListCard* BuildReadyCard(const TCardRecord& r) const;
  TRectangle* BuildTemplateCard(const TCardRecord& r) const;
  // The part of the items host around the viewport whose cards have their controls.
  QRectF Window() const;
  bool InWindow(const TCardRecord& r, const QRectF& window) const;
  // Makes the controls of the cards in the window and frees those of the cards outside it.
  void UpdateWindow();
  void PinAll(bool tpl);
  void WireCard(TRectangle* card);
  static void CardClick(void* self, TObject* sender);
  static void ScrollWheel(void* self, TObject* sender, TShiftState shift, qint32 delta, bool& handled);
  static void ViewportMoved(void* self, TObject* sender);
  static void BoxResized(void* self, TObject* sender);
  TScrollBox* FScrollBox = nullptr;
  TLayout* FItemsHost = nullptr;
  TText* FEmptyState = nullptr;
  std::vector<TCardRecord> FReady, FTemplate;
  // The controls of every card once Cards() or TemplateCards() asked for them (for good).
  QList<TQvProListCard*> FCards;
  QList<TRectangle*> FTemplateCards;
  bool FPinReady = false, FPinTemplate = false;
  QHash<const TObject*, int> FControlIndex;  // card control -> its index (ready-made) or ~index (template)
  QList<TQvProItems*> FLegacyItems;
  TWeakRef<TQvProListViewDesignerPanel> FDesignerPanel;
  std::shared_ptr<const TTemplateShape> FBulkShape;  // the template taken once for a load
  qint32 FSelectedItemIndex = -1;
  bool FSelectedTemplate = false;
  // The last layout: its metrics and how many cards it showed (valid until something but an add
  // changes the cards).
  TMetrics FLastMetrics;
  int FShownCount = 0;
  bool FLayoutValid = false;
  int FBulk = 0;  // inside a load or clear: one layout at the end
  bool FClicked = false;
  QString FListType = QStringLiteral("vertical");
  bool FLayingOut = false;
  bool FUpdatingWindow = false;
};
