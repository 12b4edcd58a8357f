// The pack's tree view: nodes with a text per column, a data object and an expanded state,
// shown in stretched or fixed columns under optional header rows, with node lines.
// SelectedNode is the node the user or the code chose (OnAfterSelectNode follows every
// change); FocusedNode the one the keys move from. In the move drag mode a node dragged onto
// another becomes its last child (onto the free area: the last top-level node), after
// OnBeforeDropNode agreed; a refused drop, or one onto the node itself or its own subtree,
// moves nothing.
#pragma once

#include "platform/kit/kitlistbox.h"
#include "platform/kit/kitscrollbar.h"
#include "platform/ui/stdctrls.h"

#include <memory>
#include <vector>

class TKitTreeView;

class TKitTreeNode : public TPersistent {
  QV_OBJECT(TKitTreeNode)
  explicit TKitTreeNode(TKitTreeView* tree = nullptr) : FTree(tree) {}
  ~TKitTreeNode() override;
  QString Text() const { return Texts(0); }
  void SetText(const QString& v) { SetTexts(0, v); }
  // The text shown in a column (empty beyond those set).
  QString Texts(qint32 column) const;
  void SetTexts(qint32 column, const QString& v);
  // The texts of every column set so far.
  const QStringList& AllTexts() const { return FTexts; }
  // An object the node carries (not owned).
  TObject* Data() const { return FData; }
  void SetData(TObject* v) { FData = v; }
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool v);
  void Expand() { SetExpanded(true); }
  void Collapse() { SetExpanded(false); }
  TKitTreeNode* ParentNode() const { return FParent; }
  qint32 Count() const { return qint32(FChildren.size()); }
  // EListError outside 0 .. Count - 1.
  TKitTreeNode* Items(qint32 index) const;
  TKitTreeNode* AddChild(const QString& text);
  qint32 Index() const;
  qint32 Level() const;
  // True for this node and every node below it.
  bool IsInSubtreeOf(const TKitTreeNode* node) const;

private:
  friend class TKitTreeView;
  TKitTreeView* FTree;
  TKitTreeNode* FParent = nullptr;
  QStringList FTexts;
  TObject* FData = nullptr;
  bool FExpanded = false;
  std::vector<std::unique_ptr<TKitTreeNode>> FChildren;
};

class TKitTreeColumn : public TPersistent {
  QV_OBJECT(TKitTreeColumn)
  TKitTreeColumn() = default;
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v) { FCaption = v; }
  float Width() const { return FWidth; }
  void SetWidth(float v) { FWidth = std::max(0.0f, v); }

private:
  QString FCaption;
  float FWidth = 120;
};

// procedure(Sender: TObject; Node: TKitTreeNode)
struct TKitTreeNodeEvent : TEventOf<TObject*, TKitTreeNode*> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitTreeNodeEvent")); }
};
// procedure(Sender: TObject; Column: Integer)
struct TKitTreeColumnEvent : TEventOf<TObject*, qint32> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitTreeColumnEvent")); }
};
// procedure(Sender: TObject; SourceNode, DestNode: TKitTreeNode; var CanDrop: Boolean)
struct TKitTreeDropNodeEvent : TEventOf<TObject*, TKitTreeNode*, TKitTreeNode*, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitTreeDropNodeEvent")); }
};

class TKitTreeView : public TStyledControl {
  QV_OBJECT(TKitTreeView)
  explicit TKitTreeView(TComponent* AOwner = nullptr);
  ~TKitTreeView() override;

  // ---- nodes ----
  qint32 NodeCount() const { return qint32(FRoots.size()); }
  TKitTreeNode* Nodes(qint32 index) const;
  // A new node at the end of `parent`'s children (top level for null).
  TKitTreeNode* AddNode(TKitTreeNode* parent, const QString& text);
  // Frees the node and its subtree.
  void DeleteNode(TKitTreeNode* node);
  void Clear();
  // Moves `node` to the end of `newParent`'s children (top level for null). False, and
  // nothing moves, for a move into the node's own subtree.
  bool MoveNode(TKitTreeNode* node, TKitTreeNode* newParent);
  void FullExpand();
  void FullCollapse();
  // Every node, depth first.
  qint32 TotalNodeCount() const;

  TKitTreeNode* SelectedNode() const { return FSelected; }
  void SetSelectedNode(TKitTreeNode* v);
  TKitTreeNode* FocusedNode() const { return FFocused; }
  void SetFocusedNode(TKitTreeNode* v);

  // ---- columns and header ----
  qint32 ColumnCount() const { return qint32(FColumns.size()); }
  TKitTreeColumn* Columns(qint32 index) const;
  TKitTreeColumn* AddColumn(const QString& caption = QString());
  void ClearColumns();
  // True: the columns share the width (in proportion to their widths).
  bool StretchColumns() const { return FStretch; }
  void SetStretchColumns(bool v);
  float HeaderTopSize() const { return FHeaderTop; }
  void SetHeaderTopSize(float v);
  float HeaderBottomSize() const { return FHeaderBottom; }
  void SetHeaderBottomSize(float v);
  bool ShowNodeLines() const { return FShowLines; }
  void SetShowNodeLines(bool v);
  float NodeHeight() const { return FNodeHeight; }
  void SetNodeHeight(float v);
  float Indent() const { return FIndent; }
  void SetIndent(float v);
  TKitDragDropMode DragDropMode() const { return FDragMode; }
  void SetDragDropMode(TKitDragDropMode v) { FDragMode = v; }

  // ---- colours ----
  TAlphaColor FillColor() const { return FColors[0]; }
  void SetFillColor(TAlphaColor v) { SetColour(0, v); }
  TAlphaColor StrokeColor() const { return FColors[1]; }
  void SetStrokeColor(TAlphaColor v) { SetColour(1, v); }
  TAlphaColor NodeFillColor() const { return FColors[2]; }
  void SetNodeFillColor(TAlphaColor v) { SetColour(2, v); }
  TAlphaColor NodeFontColor() const { return FColors[3]; }
  void SetNodeFontColor(TAlphaColor v) { SetColour(3, v); }
  TAlphaColor SelectedFillColor() const { return FColors[4]; }
  void SetSelectedFillColor(TAlphaColor v) { SetColour(4, v); }
  TAlphaColor SelectedFontColor() const { return FColors[5]; }
  void SetSelectedFontColor(TAlphaColor v) { SetColour(5, v); }
  TAlphaColor HeaderFillColor() const { return FColors[6]; }
  void SetHeaderFillColor(TAlphaColor v) { SetColour(6, v); }
  TAlphaColor LineColor() const { return FColors[7]; }
  void SetLineColor(TAlphaColor v) { SetColour(7, v); }

  // ---- geometry ----
  // The node shown at a point (own coordinates), or null.
  TKitTreeNode* NodeAtPoint(float x, float y) const;
  // A shown node's row rectangle (empty for a node under a collapsed parent).
  QRectF NodeRect(const TKitTreeNode* node) const;
  float ColumnLeft(qint32 column) const;
  float ColumnWidthShown(qint32 column) const;
  // The column whose caption lies under a point of the top header row, or -1.
  qint32 HeaderColumnAt(float x, float y) const;
  // The column whose right edge a point of the top header row is on (within
  // kColumnSizingMargin), or -1: a drag from there sizes the column. With stretched columns
  // the last column has no such edge (the columns always fill the width).
  qint32 SizingColumnAt(float x, float y) const;
  static constexpr float kColumnSizingMargin = 4, kMinColumnWidth = 16;
  // A drag on a column edge of the header sizes the column (default on).
  bool ColumnSizing() const { return FColumnSizing; }
  void SetColumnSizing(bool v) { FColumnSizing = v; }
  float ScrollOffset() const { return FScroll; }
  void SetScrollOffset(float v);
  void ScrollToNode(const TKitTreeNode* node);
  // The vertical scroll bar as it is now.
  const TKitScrollBar& ScrollBar() const;

  void BeginUpdate() override;
  void EndUpdate() override;
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

  // A click on a column caption of the top header row (not on a sizing edge).
  TKitTreeColumnEvent OnHeaderClick;
  // After a column was sized by a drag on the header.
  TKitTreeColumnEvent OnColumnResized;
  TKitTreeNodeEvent OnAfterSelectNode;
  TKitTreeDropNodeEvent OnBeforeDropNode;
  // After a node was moved by a drop.
  TKitTreeNodeEvent OnNodeMoved;

private:
  friend class TKitTreeNode;
  void SetColour(int slot, TAlphaColor v);
  void NodesChanged();
  void NodeGone(TKitTreeNode* node);
  const std::vector<TKitTreeNode*>& Shown() const;
  float RowsTop() const { return FHeaderTop; }
  QRectF ExpanderRect(const TKitTreeNode* node, const QRectF& row) const;
  std::vector<std::unique_ptr<TKitTreeNode>> FRoots;
  std::vector<std::unique_ptr<TKitTreeColumn>> FColumns;
  mutable std::vector<TKitTreeNode*> FShown;
  mutable bool FShownDirty = true;
  TKitTreeNode *FSelected = nullptr, *FFocused = nullptr, *FDragNode = nullptr;
  // The nodes of a drop while its handler runs (a freed one is marked gone).
  TKitTreeNode *FDropSource = nullptr, *FDropDest = nullptr;
  bool FDragging = false, FClearing = false, FBarDragging = false;
  mutable TKitScrollBar FBar;
  QPointF FPressAt;
  bool FStretch = true, FShowLines = true;
  bool FColumnSizing = true;
  qint32 FSizingCol = -1, FHeaderPressed = -1;
  float FSizingStartX = 0, FSizingStartWidth = 0, FSizingNextWidth = 0;
  float FHeaderTop = 0, FHeaderBottom = 0, FNodeHeight = 24, FIndent = 16, FScroll = 0;
  TKitDragDropMode FDragMode = TKitDragDropMode::ddmNone;
  TAlphaColor FColors[8] = {0xFFFFFFFF, 0xFFD4DBE4, 0, 0xFF141A24, 0xFF1F61B0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFB0B8C4};
};
