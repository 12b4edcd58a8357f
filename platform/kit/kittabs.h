// The pack's tab strip (TKitTabSet) and the page control built on it.
//
// Tabs carry a caption, a tag and an optional close button. Selecting a tab with the mouse
// or the keys fires OnSelect; selecting in code (TabIndex) fires nothing. A click on a close
// button fires OnTabClose once with the set's CloseAction; the tab goes only when the
// handler leaves the action at tcaClose (with tcaNone the owner closes it later).
// BeginUpdate/EndUpdate batch changes into one layout and paint.
#pragma once

#include "platform/ui/stdctrls.h"

#include <functional>
#include <memory>
#include <vector>

enum TKitTabSetTabSizeMode { tsmAutoSize, tsmFixedSize, tsmFixedSizeAutoShrink, tsmAutoTabSize };
QV_ENUM(TKitTabSetTabSizeMode, "tsmAutoSize", "tsmFixedSize", "tsmFixedSizeAutoShrink", "tsmAutoTabSize")
// The values the script constants give them: left 0, top 1, bottom 2, right 3.
enum TKitTabSetLayoutPosition { tlpLeft = 0, tlpTop = 1, tlpBottom = 2, tlpRight = 3 };
QV_ENUM(TKitTabSetLayoutPosition, "tlpLeft", "tlpTop", "tlpBottom", "tlpRight")
enum TKitTabSetMultiLine { tlmNone, tlmEnabled, tlmEnabledActiveTab };
QV_ENUM(TKitTabSetMultiLine, "tlmNone", "tlmEnabled", "tlmEnabledActiveTab")
enum TKitTabShape { tsRect, tsRound };
QV_ENUM(TKitTabShape, "tsRect", "tsRound")
enum TKitTabCloseAction { tcaNone, tcaClose };
QV_ENUM(TKitTabCloseAction, "tcaNone", "tcaClose")
enum TKitTabInsertMode { timNone, timButton };
QV_ENUM(TKitTabInsertMode, "timNone", "timButton")
enum TKitTabCloseMode { tcmNone, tcmTabs, tcmActiveTab };
QV_ENUM(TKitTabCloseMode, "tcmNone", "tcmTabs", "tcmActiveTab")

class TKitTabSetTabSize : public TPersistent {
  QV_OBJECT(TKitTabSetTabSize)
  TKitTabSetTabSize() = default;
  TKitTabSetTabSizeMode Mode() const { return FMode; }
  void SetMode(TKitTabSetTabSizeMode v) { FMode = v; Changed(); }
  float FixedSize() const { return FFixedSize; }
  void SetFixedSize(float v) { FFixedSize = std::max(1.0f, v); Changed(); }
  float MinSize() const { return FMinSize; }
  void SetMinSize(float v) { FMinSize = std::max(0.0f, v); Changed(); }
  float MaxSize() const { return FMaxSize; }
  void SetMaxSize(float v) { FMaxSize = std::max(0.0f, v); Changed(); }
  void Assign(const TPersistent* source) override;
  std::function<void()> OnChanged;

private:
  void Changed() { if (OnChanged) OnChanged(); }
  TKitTabSetTabSizeMode FMode = tsmAutoSize;
  float FFixedSize = 120, FMinSize = 40, FMaxSize = 300;
};

class TKitTabSetLayout : public TPersistent {
  QV_OBJECT(TKitTabSetLayout)
  TKitTabSetLayout() = default;
  TKitTabSetLayoutPosition Position() const { return FPosition; }
  void SetPosition(TKitTabSetLayoutPosition v) { FPosition = v; Changed(); }
  TKitTabSetMultiLine MultiLine() const { return FMultiLine; }
  void SetMultiLine(TKitTabSetMultiLine v) { FMultiLine = v; Changed(); }
  void Assign(const TPersistent* source) override;
  std::function<void()> OnChanged;

private:
  void Changed() { if (OnChanged) OnChanged(); }
  TKitTabSetLayoutPosition FPosition = tlpTop;
  TKitTabSetMultiLine FMultiLine = tlmNone;
};

class TKitTabSet;

class TKitTabSetTab : public TPersistent {
  QV_OBJECT(TKitTabSetTab)
  explicit TKitTabSetTab(TKitTabSet* owner = nullptr) : FOwner(owner) {}
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v);
  qint64 Tag() const { return FTag; }
  void SetTag(qint64 v) { FTag = v; }
  bool ShowCloseButton() const { return FShowClose; }
  void SetShowCloseButton(bool v);
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  qint32 Index() const;

private:
  friend class TKitTabSet;
  TKitTabSet* FOwner;
  QString FCaption;
  qint64 FTag = 0;
  bool FShowClose = false, FVisible = true;
};

// procedure(Sender: TObject; Index: Integer; var CloseAction: TKitTabCloseAction)
struct TKitTabCloseEvent : TEventOf<TObject*, qint32, TKitTabCloseAction&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitTabCloseEvent")); }
};

// procedure(Sender: TObject; var ACaption: string; var ACanInsert: Boolean): before the insert
// button adds a tab; the handler may name it or refuse.
struct TKitTabInsertEvent : TEventOf<TObject*, QString&, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitTabInsertEvent")); }
};
// procedure(Sender: TObject; AIndex: Integer)
struct TKitTabIndexEvent : TEventOf<TObject*, qint32> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitTabIndexEvent")); }
};

class TPopupMenu;

class TKitTabSet : public TStyledControl {
  QV_OBJECT(TKitTabSet)
  explicit TKitTabSet(TComponent* AOwner = nullptr);
  ~TKitTabSet() override;

  qint32 TabCount() const { return qint32(FTabs.size()); }
  // EListError outside 0 .. TabCount - 1.
  TKitTabSetTab* Tabs(qint32 index) const;
  TKitTabSetTab* AddTab(const QString& caption);
  TKitTabSetTab* InsertTab(qint32 index, const QString& caption);
  void DeleteTab(qint32 index);
  void ClearTabs();
  void MoveTab(qint32 from, qint32 to);
  qint32 IndexOfTag(qint64 tag) const;
  // Counts every insertion, deletion and move of tabs (a handler's changes show in it).
  quint64 StructureVersion() const { return FVersion; }
  // The selected tab (-1 none). Setting it fires no OnSelect.
  qint32 TabIndex() const { return FTabIndex; }
  void SetTabIndex(qint32 v);

  TKitTabSetTabSize* TabSize() const { return FTabSize.get(); }
  void SetTabSize(TKitTabSetTabSize* v) { FTabSize->Assign(v); }
  TKitTabSetLayout* Layout() const { return FLayout.get(); }
  void SetLayout(TKitTabSetLayout* v) { FLayout->Assign(v); }
  TKitTabCloseAction CloseAction() const { return FCloseAction; }
  void SetCloseAction(TKitTabCloseAction v) { FCloseAction = v; }
  TKitTabInsertMode InsertMode() const { return FInsertMode; }
  void SetInsertMode(TKitTabInsertMode v) { FInsertMode = v; Changed(); }
  TKitTabCloseMode CloseMode() const { return FCloseMode; }
  void SetCloseMode(TKitTabCloseMode v) { FCloseMode = v; Changed(); }
  // Tabs added from now on start with their close button shown (tabs already there keep
  // theirs).
  bool NewTabsShowCloseButton() const { return FNewTabsClose; }
  void SetNewTabsShowCloseButton(bool v) { FNewTabsClose = v; }
  bool ShowTabListButton() const { return FShowTabList; }
  void SetShowTabListButton(bool v) { FShowTabList = v; Changed(); }
  bool KeyboardEditing() const { return FKeyboardEditing; }
  void SetKeyboardEditing(bool v) { FKeyboardEditing = v; }
  bool AllowReorder() const { return FAllowReorder; }
  void SetAllowReorder(bool v) { FAllowReorder = v; }
  bool SelectByWheel() const { return FSelectByWheel; }
  void SetSelectByWheel(bool v) { FSelectByWheel = v; }

  TKitTabShape TabShape() const { return FShape; }
  void SetTabShape(TKitTabShape v) { FShape = v; Changed(); }
  float Rounding() const { return FRounding; }
  void SetRounding(float v) { FRounding = std::max(0.0f, v); Changed(); }
  float Slope() const { return FSlope; }
  void SetSlope(float v) { FSlope = std::max(0.0f, v); Changed(); }
  float Overlap() const { return FOverlap; }
  void SetOverlap(float v) { FOverlap = std::max(0.0f, v); Changed(); }
  float Spacing() const { return FSpacing; }
  void SetSpacing(float v) { FSpacing = std::max(0.0f, v); Changed(); }
  float TextSpacing() const { return FTextSpacing; }
  void SetTextSpacing(float v) { FTextSpacing = std::max(0.0f, v); Changed(); }
  float TabTopMargin() const { return FTopMargin; }
  void SetTabTopMargin(float v) { FTopMargin = std::max(0.0f, v); Changed(); }
  float FontSize() const { return FFontSize; }
  void SetFontSize(float v) { FFontSize = std::clamp(v, 1.0f, 200.0f); Changed(); }

  // Colours: strip, tab, active, hover and pressed fills; texts; the active stroke (0 none);
  // the close button under the mouse and pressed.
  TAlphaColor FillColor() const { return FColors[0]; }
  void SetFillColor(TAlphaColor v) { SetColour(0, v); }
  TAlphaColor TabFillColor() const { return FColors[1]; }
  void SetTabFillColor(TAlphaColor v) { SetColour(1, v); }
  TAlphaColor ActiveTabFillColor() const { return FColors[2]; }
  void SetActiveTabFillColor(TAlphaColor v) { SetColour(2, v); }
  TAlphaColor HoverTabFillColor() const { return FColors[3]; }
  void SetHoverTabFillColor(TAlphaColor v) { SetColour(3, v); }
  TAlphaColor PressedTabFillColor() const { return FColors[4]; }
  void SetPressedTabFillColor(TAlphaColor v) { SetColour(4, v); }
  TAlphaColor TabTextColor() const { return FColors[5]; }
  void SetTabTextColor(TAlphaColor v) { SetColour(5, v); }
  TAlphaColor ActiveTabTextColor() const { return FColors[6]; }
  void SetActiveTabTextColor(TAlphaColor v) { SetColour(6, v); }
  TAlphaColor ActiveTabStrokeColor() const { return FColors[7]; }
  void SetActiveTabStrokeColor(TAlphaColor v) { SetColour(7, v); }
  TAlphaColor CloseHoverFillColor() const { return FColors[8]; }
  void SetCloseHoverFillColor(TAlphaColor v) { SetColour(8, v); }
  TAlphaColor ClosePressedFillColor() const { return FColors[9]; }
  void SetClosePressedFillColor(TAlphaColor v) { SetColour(9, v); }
  // An inactive tab under the mouse or pressed: its outline (0 none) and its text (0: the
  // tab text colour).
  TAlphaColor HoverTabStrokeColor() const { return FColors[10]; }
  void SetHoverTabStrokeColor(TAlphaColor v) { SetColour(10, v); }
  TAlphaColor PressedTabStrokeColor() const { return FColors[11]; }
  void SetPressedTabStrokeColor(TAlphaColor v) { SetColour(11, v); }
  TAlphaColor HoverTabTextColor() const { return FColors[12]; }
  void SetHoverTabTextColor(TAlphaColor v) { SetColour(12, v); }
  TAlphaColor PressedTabTextColor() const { return FColors[13]; }
  void SetPressedTabTextColor(TAlphaColor v) { SetColour(13, v); }

  // The strip's own buttons (empty when off): the insert button (InsertMode timButton) right
  // after the last tab, the tab-list button (ShowTabListButton) at the strip's end. The tabs
  // keep out of their room.
  QRectF InsertButtonRect() const;
  QRectF TabListButtonRect() const;
  static constexpr float kStripButtonSize = 24;
  // What the insert button does: OnBeforeInsertTab (may rename or refuse), a new tab at the
  // end, selected as by the user, then OnAfterInsertTab. -1 when refused.
  qint32 InsertTabByButton();
  // Opens the list of the visible tabs under the list button; choosing one selects it as the
  // user does.
  void ShowTabList();
  // The list's menu (made on first use; its items are rebuilt on every showing).
  TPopupMenu* TabListMenu();
  // Hands the insert button's new tabs to an owner that keeps something per tab (the page
  // control adds its page): the hook adds the tab and gives its index.
  std::function<qint32(const QString& caption)> InsertHook;

  // Geometry in own coordinates (empty for a hidden tab or none). With Layout.MultiLine the
  // tabs of a horizontal strip wrap into rows that share its height, those of a vertical one
  // (tlpLeft, tlpRight) into columns that share its width; the last line lies nearest the
  // pages (bottom, right, top, left for tlpTop, tlpLeft, tlpBottom, tlpRight), and
  // tlmEnabledActiveTab makes the active tab's line the last.
  QRectF TabRect(qint32 index) const;
  QRectF CloseButtonRect(qint32 index) const;
  qint32 TabAtPoint(float x, float y) const;

  void BeginUpdate() override;
  void EndUpdate() override;
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  void DoMouseLeave() override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;
  void Resize() override;

  // After a user selection.
  TNotifyEvent OnSelect;
  // Every change of TabIndex, by the user or in code.
  TNotifyEvent OnChange;
  TKitTabCloseEvent OnTabClose;
  TKitTabInsertEvent OnBeforeInsertTab;
  TKitTabIndexEvent OnAfterInsertTab;

protected:
  // A tab was selected by the user (mouse, keys): fires OnSelect.
  virtual void UserSelect(qint32 index);
  void Changed();

private:
  friend class TKitTabSetTab;
  void SetColour(int slot, TAlphaColor v);
  void Relayout() const;
  float NaturalWidth(qint32 index) const;
  QFont TabFont() const;
  std::vector<std::unique_ptr<TKitTabSetTab>> FTabs;
  mutable std::vector<QRectF> FRects;
  mutable QRectF FInsertRect, FListRect;
  TPopupMenu* FListMenu = nullptr;
  bool FPressedInsert = false, FPressedList = false, FHoverInsert = false, FHoverList = false;
  quint64 FVersion = 0;
  mutable bool FDirty = true;
  std::unique_ptr<TKitTabSetTabSize> FTabSize;
  std::unique_ptr<TKitTabSetLayout> FLayout;
  qint32 FTabIndex = -1, FHover = -1, FPressedTab = -1, FPressedClose = -1, FHoverClose = -1;
  TKitTabCloseAction FCloseAction = tcaClose;
  TKitTabInsertMode FInsertMode = timNone;
  TKitTabCloseMode FCloseMode = tcmTabs;
  bool FShowTabList = false, FKeyboardEditing = true, FAllowReorder = false, FSelectByWheel = false;
  bool FNewTabsClose = false;
  TKitTabShape FShape = tsRect;
  float FRounding = 0, FSlope = 0, FOverlap = 0, FSpacing = 0, FTextSpacing = 8, FTopMargin = 0, FFontSize = 12;
  TAlphaColor FColors[14] = {0, 0xFFFFFFFF, 0xFFE9EDF2, 0xFFEFF6FC, 0xFFB8D7F4, 0xFF64748B,
                             0xFF141A24, 0xFF1F61B0, 0xFF1A4E8F, 0xFF194376, 0, 0, 0, 0};
};

// Swallows every wheel turn it is given (the page control's tabs never scroll by the wheel).
class TKitPageWheelBlocker : public TComponent {
  QV_OBJECT(TKitPageWheelBlocker)
  explicit TKitPageWheelBlocker(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  void MouseWheel(TObject* sender, TShiftState shift, qint32 delta, bool& handled);
  // An event bound to this blocker, for OnMouseWheel.
  TMouseWheelEvent Event();
  // The one shared by the program (made on first use).
  static TKitPageWheelBlocker* Shared();
};

class TKitPageControl;

// The control a page shows: a plain container; a page control can be given another class.
class TKitPageControlContainer : public TControl {
  QV_OBJECT(TKitPageControlContainer)
  explicit TKitPageControlContainer(TComponent* AOwner = nullptr);
  ~TKitPageControlContainer() override;
  // The text of the page's tab.
  QString Text() const { return FText; }
  void SetText(const QString& v);
  TKitPageControl* PageControl() const { return FPageControl; }

private:
  friend class TKitPageControl;
  TKitPageControl* FPageControl = nullptr;
  QString FText;
};

// The pages of a page control, in tab order.
class TKitPageControlPages : public TPersistent {
  QV_OBJECT(TKitPageControlPages)
  explicit TKitPageControlPages(TKitPageControl* owner = nullptr) : FOwner(owner) {}
  qint32 Count() const;
  // EListError outside 0 .. Count - 1.
  TKitPageControlContainer* Items(qint32 index) const;
  TKitPageControlContainer* Add(const QString& text);
  void Delete(qint32 index);
  void Clear();

private:
  TKitPageControl* FOwner;
};

class TKitPageControl : public TStyledControl {
  QV_OBJECT(TKitPageControl)
  explicit TKitPageControl(TComponent* AOwner = nullptr);
  ~TKitPageControl() override;
  TKitPageControlPages* Pages() const { return FPages.get(); }
  // Adds a page at the end and returns its container (made from ContainerClass).
  TKitPageControlContainer* AddContainer(const QString& text = QString());
  // The class new pages get: TKitPageControlContainer or one derived from it (others raise
  // EInvalidOperation).
  const TClassInfo* ContainerClass() const { return FContainerClass; }
  void SetContainerClass(const TClassInfo* v);
  qint32 PageCount() const { return qint32(FContainers.size()); }
  TKitPageControlContainer* Container(qint32 index) const;
  void DeletePage(qint32 index);
  void ClearPages();
  // The page shown (-1 none).
  qint32 ActivePageIndex() const { return FTabs->TabIndex(); }
  void SetActivePageIndex(qint32 v);
  TKitPageControlContainer* ActiveContainer() const;
  bool PageVisible(qint32 index) const;
  void SetPageVisible(qint32 index, bool v);
  // The tab strip (its looks and options are the page control's).
  TKitTabSet* TabSet() const { return FTabs; }
  float TabHeight() const { return FTabHeight; }
  void SetTabHeight(float v);
  // The tab strip's options, published here so form text keeps them.
  float TabTopMargin() const { return FTabs->TabTopMargin(); }
  void SetTabTopMargin(float v) { FTabs->SetTabTopMargin(v); }
  TKitTabCloseMode CloseMode() const { return FTabs->CloseMode(); }
  void SetCloseMode(TKitTabCloseMode v) { FTabs->SetCloseMode(v); }
  TKitTabInsertMode InsertMode() const { return FTabs->InsertMode(); }
  void SetInsertMode(TKitTabInsertMode v) { FTabs->SetInsertMode(v); }
  bool ShowTabListButton() const { return FTabs->ShowTabListButton(); }
  void SetShowTabListButton(bool v) { FTabs->SetShowTabListButton(v); }
  bool KeyboardEditing() const { return FTabs->KeyboardEditing(); }
  void SetKeyboardEditing(bool v) { FTabs->SetKeyboardEditing(v); }
  bool AllowReorder() const { return FTabs->AllowReorder(); }
  void SetAllowReorder(bool v) { FTabs->SetAllowReorder(v); }
  bool SelectByWheel() const { return FTabs->SelectByWheel(); }
  void SetSelectByWheel(bool v) { FTabs->SetSelectByWheel(v); }
  float Spacing() const { return FTabs->Spacing(); }
  void SetSpacing(float v) { FTabs->SetSpacing(v); }
  TKitTabShape TabShape() const { return FTabs->TabShape(); }
  void SetTabShape(TKitTabShape v) { FTabs->SetTabShape(v); }
  float Rounding() const { return FTabs->Rounding(); }
  void SetRounding(float v) { FTabs->SetRounding(v); }
  bool BlockWheel() const { return FBlockWheel; }
  // True: wheel turns over the tabs are swallowed (the shared blocker).
  void SetBlockWheel(bool v);
  // The control's own fill (under the pages and the strip) and its 1-px outline; 0 draws
  // none. Set by the painters in code; not streamed and not seen by scripts.
  TAlphaColor FillColor() const { return FFillColor; }
  void SetFillColor(TAlphaColor v);
  TAlphaColor StrokeColor() const { return FStrokeColor; }
  void SetStrokeColor(TAlphaColor v);
  void Paint(QPainter& painter) override;

  void BeginUpdate() override;
  void EndUpdate() override;
  void Loaded() override;

  // After every change of the page shown.
  TNotifyEvent OnChange;
  // A tab's close button was clicked; with tcaClose (the tab set's CloseAction) the page goes.
  TKitTabCloseEvent OnTabClose;
  // The insert button (InsertMode timButton): before (may rename or refuse) and after a new
  // page was added by it.
  TKitTabInsertEvent OnBeforeInsertTab;
  TKitTabIndexEvent OnAfterInsertTab;

private:
  friend class TKitPageControlPages;
  friend class TKitPageControlContainer;
  void ShowActive();
  void ContainerGone(TKitPageControlContainer* c);
  void Notification(TComponent* AComponent, TOperation operation) override;
  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;
  TKitTabSet* FTabs = nullptr;
  std::unique_ptr<TKitPageControlPages> FPages;
  std::vector<TKitPageControlContainer*> FContainers;
  const TClassInfo* FContainerClass = nullptr;
  float FTabHeight = 32;
  bool FBlockWheel = false;
  TAlphaColor FFillColor = 0, FStrokeColor = 0;
  qint32 FPendingActive = -2;  // -2: nothing waits
};
