// The visual design view of a form document: the designer's surface inside a scrollable canvas,
// the selection chrome (frame, eight handles, frames of further selected controls, guide lines,
// marquee), the viewport size controls, the context menu and the design keyboard, and the mouse
// work on the surface (picking, moving and resizing with snapping and guides, form grips,
// marquee, click-to-place, palette drops).
//
// The form's controls stay in design state: they never see the mouse, keys or the wheel. A
// router in front of them hands every press, move and release inside the canvas to the handlers
// here, with the topmost design control, chrome or the surface under the point as the sender, so
// nothing a user set on a control (HitTest, focus, tab stop, menus, events) is touched.
//
// The frame never edits the document: every change goes through the designer model and the
// events tell the host.
#pragma once

#include "platform/kit/kitbutton.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <memory>
#include <set>
#include <vector>

class QImage;
class TButton;

class TComboBox;
class TEdit;
class TIDEComponentCatalog;
class TIDEDesigner;
class TIDETheme;
class TLabel;
class TLayout;
class TMenuItem;
class TPopupMenu;
class TRectangle;
class TScrollBox;
class TDesignInputRouter;

enum class TDesignDragKind { ddkNone, ddkMove, ddkResize, ddkMarquee };

// Limits of the designed form's size.
inline constexpr int kDesignMinFormWidth = 120;
inline constexpr int kDesignMinFormHeight = 80;
inline constexpr int kDesignMaxFormSide = 10000;
// A snap pair counts up to this distance; targets closer than the dedupe distance are one.
inline constexpr float kDesignSnapDistance = 6;
inline constexpr float kDesignSnapDedupe = 0.25f;
// Smallest size a resize leaves a control or a captured form child.
inline constexpr float kDesignMinControlSide = 8;
// A marquee smaller than this on both axes is a click on the surface.
inline constexpr float kDesignMarqueeMinDrag = 4;
// Where the surface sits on the canvas.
inline constexpr float kDesignSurfaceOffset = 12;

// The chrome's colours.
inline constexpr TAlphaColor kDesignSelectionColor = 0xFF1A4E8F;
inline constexpr TAlphaColor kDesignExtraFrameColor = 0xFF93C5FD;
inline constexpr TAlphaColor kDesignMarqueeFill = 0x331F61B0;
inline constexpr TAlphaColor kDesignMarqueeStroke = 0xFF1F61B0;
inline constexpr TAlphaColor kDesignGuideColor = 0xFF1F61B0;
// The container a palette drag would drop into: a 2-px frame over a light wash.
inline constexpr TAlphaColor kDesignDropHighlightStroke = 0xFF1F61B0;
inline constexpr TAlphaColor kDesignDropHighlightFill = 0x201F61B0;

struct TDesignSnap {
  bool Found = false;
  float Delta = 0;
  float Target = 0;
};

// The parent's lines and its children's edges and centres, each value kept once (values closer
// than the dedupe distance to one already listed are dropped; list order is the order found).
class TDesignSnapTargets {
public:
  void Add(float AValue);
  const std::vector<float>& Values() const { return FValues; }
  void Clear();

private:
  std::vector<float> FValues;
  std::set<float> FSorted;  // the same values, sorted, for the dedupe test
};

// The best pair of an edge and a target within the snap distance; of pairs at equal distance the
// first edge wins, and for one edge the first target.
TDesignSnap FindDesignSnap(const std::vector<float>& AEdges, const std::vector<float>& ATargets);

class TFrameDesigner : public TFrame {
public:
  explicit TFrameDesigner(TComponent* AOwner = nullptr);
  ~TFrameDesigner() override;

  void Bind(TIDEDesigner* ADesigner, TIDEComponentCatalog* ACatalog);
  TIDEDesigner* Designer() const { return FDesigner; }
  TIDEComponentCatalog* Catalog() const { return FCatalog; }
  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);

  void DesignKeyDown(TObject* Sender, quint16& Key, QChar& KeyChar, TShiftState Shift);
  bool SizeEditsFocused() const;
  void FocusSurface();

  void SetPendingClass(const QString& AClassName);
  void ClearPendingClass();
  QString PendingClass() const { return FPendingClass; }

  void RefreshSelection();
  void SelectForm();
  void ClearSelection();
  bool FormSelected() const;
  void SyncViewportFromSurface();
  void UpdateChrome();
  // Re-runs after every change of the control tree: design controls take the frame's menu.
  void HookControls();

  // The form's size: below 120 x 80 is raised to it; captured children follow their anchors.
  void ResizeForm(float AWidth, float AHeight);
  void BeginFormResize();
  void ApplySurfaceSize(int AWidth, int AHeight);

  // Handlers of the header and the canvas.
  void CboViewportChange(TObject* Sender);
  void EdtSizeExit(TObject* Sender);
  void EdtSizeKeyDown(TObject* Sender, quint16& Key, QChar& KeyChar, TShiftState Shift);
  void BtnRotateClick(TObject* Sender);
  void BtnAccessClick(TObject* Sender);
  void LytCanvasMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);

  // Mouse on the surface, on design controls (and the selection frame) and on handles; points in
  // the sender's own coordinates.
  void SurfaceMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
  void ControlMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
  void HandleMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
  void DesignMouseMove(TObject* Sender, TShiftState Shift, float X, float Y);
  void DesignMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
  // The mouse was taken away mid-drag: the drag ends as a release, so a move is always saved.
  void CaptureLost();

  // Palette drags: the class name a drag carries, whether it may drop there, and the drop.
  static QString DragClassName(TObject* ASource);
  bool CanDropAt(TObject* Sender, QPointF APoint);
  void DesignDragOver(TObject* Sender, TObject* AData, TPointF APoint, bool& AAccept);
  void DesignDragDrop(TObject* Sender, TObject* AData, TPointF APoint);
  // Drag highlighting: the container a palette drag at APoint would drop into (the surface or
  // the design control under the point that can hold children), or null where it cannot drop.
  TControl* DropContainerAt(TObject* Sender, QPointF APoint) const;
  void ShowDropHighlight(TControl* AContainer);
  void HideDropHighlight();
  TRectangle* DropHighlight() const { return FDropHighlight; }
  // A control's box in canvas coordinates.
  QRectF CanvasBoxOf(TControl* AControl) const;

  bool IsChromeControl(const TFmxObject* AObj) const;
  QPointF ToSurfacePoint(TObject* Sender, QPointF APoint) const;
  TDesignDragKind DragKind() const { return FDragKind; }
  bool LockControls() const { return FLockControls; }
  void SetLockControls(bool v) { FLockControls = v; }

  // Parts, for hosts and tests.
  TLayout* Header() const { return FLytHeader; }
  TComboBox* ViewportCombo() const { return FCboViewport; }
  TEdit* WidthEdit() const { return FEdtWidth; }
  TEdit* HeightEdit() const { return FEdtHeight; }
  TKitButton* RotateButton() const { return FBtnRotate; }
  TKitButton* AccessButton() const { return FBtnAccess; }
  TLabel* StatusLabel() const { return FLblStatus; }
  TScrollBox* ScrollBox() const { return FScrollBox; }
  TLayout* Canvas() const { return FLytCanvas; }
  TRectangle* SelectionFrame() const { return FSelFrame; }
  TRectangle* HandleAt(int AIndex) const;
  int HandleIndex(const TObject* AObj) const;
  const QList<TRectangle*>& ExtraFrames() const { return FExtraFrames; }
  TRectangle* Marquee() const { return FMarquee; }
  const QList<TRectangle*>& GuideLines() const { return FAlignLineRects; }
  int VisibleGuideCount() const;
  TPopupMenu* PopupMenu() const { return FPopup; }
  TDesignInputRouter* Router() const { return FRouter.get(); }
  // Recomputes the menu items' enablement and checks, as opening the menu does.
  void UpdateMenuState();
  // The menu item of that English caption (submenu items included), or null.
  TMenuItem* MenuItem(const QString& AEnglishCaption) const;

  TNotifyEvent OnChanged, OnSelectionChanged, OnBeforeEdit, OnUndo, OnRedo, OnDelete, OnViewAsText,
      OnDefaultEvent, OnToggleCodeDesign, OnAccess;

protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
  struct TMoveOrigin {
    TControl* Ctrl = nullptr;
    QPointF Pos;
  };
  struct TFormChildSnap {
    TControl* Ctrl = nullptr;
    QRectF Bounds;  // left, top, right, bottom as a rectangle
    TAnchors Anchors;
  };
  struct TAlignGuideLine {
    bool Vertical = false;
    float CanvasPos = 0;
  };

  void BuildPopupMenu();
  void FillViewportCombo();
  void EnsureChrome();
  void HideAllChrome();
  void UpdateStatus();
  void UpdateCanvasSize();
  void ApplySizeEdits();
  void EndEdit();
  void Fire(TNotifyEvent& AEvent);
  void StructureChanged();
  void Watch(TControl* AControl);
  TRectangle* NewChrome();
  bool IsCoverRectangle(const TControl* AControl) const;
  bool IsDragging() const { return FDragKind != TDesignDragKind::ddkNone; }

  // Mouse work.
  void RightClickSelect(TControl* AControl);
  void ApplyPick(TControl* AHit, TShiftState AShift);
  void SurfaceClick(QPointF APoint, TShiftState AShift);
  void BeginMove(QPointF APoint);
  void BeginResize(int AHandle, QPointF APoint);
  void BeginMarquee(QPointF APoint, bool AAdditive);
  void DragMove(QPointF APoint);
  void EndDrag();
  void DoMove(float ADX, float ADY);
  void DoResize(float ADX, float ADY);
  void CollectSnapTargets(TControl* AParent, const TControl* AExclude, TDesignSnapTargets& AX,
                          TDesignSnapTargets& AY) const;
  bool IsSnapIgnored(const TControl* AControl) const;
  void AddGuide(bool AVertical, float AValue, TControl* ASnapParent);
  void ShowGuides();
  void ClearGuides();
  TControl* HitDesignControl(QPointF ASurfacePoint);
  TControl* AsDesignControl(TObject* AObj) const;

  // Menu commands.
  void MenuCopy(TObject*);
  void MenuCut(TObject*);
  void MenuPaste(TObject*);
  void MenuDuplicate(TObject*);
  void MenuAlign(TObject* Sender);
  void MenuSameWidth(TObject*);
  void MenuSameHeight(TObject*);
  void MenuDistH(TObject*);
  void MenuDistV(TObject*);
  void MenuSnapGrid(TObject*);
  void MenuAlignGrid(TObject*);
  void MenuShowGrid(TObject*);
  void MenuLock(TObject*);
  void MenuBringToFront(TObject*);
  void MenuSendToBack(TObject*);
  void MenuDelete(TObject*);
  void MenuViewAsText(TObject*);
  void MenuPopup(TObject*);
  void AfterArrange(bool AChanged);

  TIDEDesigner* FDesigner = nullptr;
  TIDEComponentCatalog* FCatalog = nullptr;
  QString FPendingClass;
  bool FBeforeEditForDrag = false;
  TRectangle* FSelFrame = nullptr;
  std::array<TRectangle*, 8> FHandles{};
  QList<TRectangle*> FExtraFrames;
  TRectangle* FMarquee = nullptr;
  TRectangle* FDropHighlight = nullptr;
  TControl* FChromeHost = nullptr;
  TDesignDragKind FDragKind = TDesignDragKind::ddkNone;
  int FResizeHandle = -1;
  QPointF FDragStart;
  QRectF FOrigBounds;  // left, top, right, bottom as a rectangle
  std::vector<TMoveOrigin> FMoveOrigins;
  bool FMarqueeAdditive = false;
  bool FChangedDuringDrag = false;
  bool FShowFormGrips = false;
  std::vector<TFormChildSnap> FFormChildSnaps;
  QPointF FFormOrigSize;
  std::vector<TAlignGuideLine> FAlignGuides;
  QList<TRectangle*> FAlignLineRects;
  TPopupMenu* FPopup = nullptr;
  TMenuItem *FMiDelete = nullptr, *FMiBringToFront = nullptr, *FMiSendToBack = nullptr, *FMiCopy = nullptr,
            *FMiCut = nullptr, *FMiPaste = nullptr, *FMiDuplicate = nullptr, *FMiAlign = nullptr,
            *FMiSameWidth = nullptr, *FMiSameHeight = nullptr, *FMiDistH = nullptr, *FMiDistV = nullptr,
            *FMiSnapGrid = nullptr, *FMiAlignGrid = nullptr, *FMiShowGrid = nullptr, *FMiLock = nullptr,
            *FMiViewAsText = nullptr;
  bool FLockControls = false;
  bool FUpdatingViewport = false;
  QPointF FLastSurfacePt;
  TIDETheme* FTheme = nullptr;

  TLayout* FLytHeader = nullptr;
  TComboBox* FCboViewport = nullptr;
  TEdit* FEdtWidth = nullptr;
  TLabel* FLblTimes = nullptr;
  TEdit* FEdtHeight = nullptr;
  TKitButton* FBtnRotate = nullptr;
  TKitButton* FBtnAccess = nullptr;
  TLabel* FLblStatus = nullptr;
  TScrollBox* FScrollBox = nullptr;
  TLayout* FLytCanvas = nullptr;
  // The control that took the mouse with the last press (watched: freed under a drag is fine).
  TControl* FCaptureTarget = nullptr;
  // The designer's surface as last bound (watched: the designer may go first).
  TLayout* FBoundSurface = nullptr;
  std::unique_ptr<TDesignInputRouter> FRouter;

  friend class TDesignInputRouter;
};
