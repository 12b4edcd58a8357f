/*
 * Presents the design surface's controls as a tree and turns clicks, drops, the Delete key and
 * menu commands into calls on the designer and notifications to the host. Rebuild fills the tree
 * together with a map from node to control, and the selection and drop handlers look controls up
 * through that map. Selection runs both ways: SyncSelection moves the tree to the host's control,
 * NodeSelected reports the user's choice. FUpdating is the guard between the two, set while code
 * changes the tree so that its events are not taken for user actions.
 */
#include "ide/designer/views/framestructure.h"

#include "ide/designer/designer.h"
#include "ide/designer/views/viewevents.h"
#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittreeview.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"

namespace {

// Handlers here are captureless lambdas that get the frame back as d. The cast holds only because
// each one is registered with this of exactly class T.
template <class T>
T* Self(void* d) {
  return static_cast<T*>(d);
}

// Recognises the designer's own helper controls by their tag string, ignoring case. AddChildren
// skips such a control together with its whole subtree.
bool IsMarked(const TControl* c) {
  return c->TagString().compare(QLatin1String(kDesignerChromeTag), Qt::CaseInsensitive) == 0 ||
         c->TagString().compare(QLatin1String(kDesignerGuideTag), Qt::CaseInsensitive) == 0;
}

}  // namespace

TFrameStructure::TFrameStructure(TComponent* AOwner) : TFrame(AOwner) {
  SetBounds(0, 0, 240, 280);
  LytRoot = new TLayout(this);
  LytRoot->SetParent(this);
  LytRoot->SetAlign(TAlignLayout::Client);
  LblTitle = new TLabel(this);
  LblTitle->SetParent(LytRoot);
  LblTitle->SetAlign(TAlignLayout::Top);
  LblTitle->SetHeight(18);
  LblTitle->Margins()->SetAll(8, 8, 8, 0);
  LblTitle->SetStyledSettings(TStyledSettings{TStyledSetting::FontColor, TStyledSetting::Other});
  LblTitle->TextSettings()->Font()->SetSize(11);
  LblTitle->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  LblTitle->SetText(QStringLiteral("Structure"));

  FTree = new TKitTreeView(this);
  FTree->SetParent(LytRoot);
  FTree->SetAlign(TAlignLayout::Client);
  FTree->Margins()->SetAll(4, 4, 4, 4);
  // One stretched column and two headers of height 0 make the tree view look like a plain outline.
  FTree->ClearColumns();
  FTree->AddColumn();
  FTree->SetStretchColumns(true);
  FTree->SetHeaderTopSize(0);
  FTree->SetHeaderBottomSize(0);
  FTree->SetShowNodeLines(true);
  FTree->SetDragDropMode(TKitDragDropMode::ddmMove);
  FTree->OnAfterSelectNode = MakeViewEvent<TKitTreeNodeEvent>(this, [](void* d, TObject*, TKitTreeNode* n) {
    Self<TFrameStructure>(d)->NodeSelected(n);
  });
  FTree->OnBeforeDropNode = MakeViewEvent<TKitTreeDropNodeEvent>(
      this, [](void* d, TObject*, TKitTreeNode* s, TKitTreeNode* t, bool& can) { Self<TFrameStructure>(d)->DropNode(s, t, can); });
  FTree->OnKeyDown = MakeViewEvent<TKeyEvent>(this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
    if (key != VirtualKeys::vkDelete) return;
    // Key and character are cleared before the delete request goes out, so the keystroke counts as
    // handled and does nothing further.
    key = 0;
    ch = QChar();
    Self<TFrameStructure>(d)->DeleteKey();
  });
  FTree->OnMouseUp = MakeViewEvent<TMouseEvent>(this, [](void* d, TObject*, TMouseButton b, TShiftState, float, float) {
    if (b == TMouseButton::mbLeft) Self<TFrameStructure>(d)->TreeMouseUp();
  });
  // Must come after the tree is made, because the menu is attached to FTree.
  EnsurePopup();
}

TFrameStructure::~TFrameStructure() {
  // Set first, so a selection or mouse event that still arrives during teardown returns at once.
  FUpdating = true;
  FNodeControls.clear();
  // The tree and the menu outlive this body (they go with the component); none may call back.
  FTree->OnAfterSelectNode = {};
  FTree->OnBeforeDropNode = {};
  FTree->OnKeyDown = {};
  FTree->OnMouseUp = {};
  FPopup->OnPopup = {};
  for (TMenuItem* mi : {FMiBringToFront, FMiSendToBack, FMiDelete}) mi->OnClick = {};
}

void TFrameStructure::EnsurePopup() {
  // The constructor and each Rebuild call this; the early return keeps it to one menu.
  if (FPopup) return;
  FPopup = new TPopupMenu(this);
  FPopup->SetParent(this);
  // Items are owned by the frame but parented to the menu. The handler is passed on with the frame
  // as its data, so the lambdas below need no captures.
  auto item = [this](const char* text, TNotifyEvent::Handler h) {
    auto* mi = new TMenuItem(this);
    mi->SetText(QLatin1String(text));
    mi->SetParent(FPopup);
    mi->OnClick = TNotifyEvent::Make(this, h);
    return mi;
  };
  FMiBringToFront = item("Bring to Front", [](void* d, TObject*) { Self<TFrameStructure>(d)->MenuOrder(true); });
  FMiSendToBack = item("Send to Back", [](void* d, TObject*) { Self<TFrameStructure>(d)->MenuOrder(false); });
  FMiDelete = item("Delete", [](void* d, TObject*) {
    auto* self = Self<TFrameStructure>(d);
    if (self->OnDelete) self->OnDelete(self);
  });
  FPopup->OnPopup = TNotifyEvent::Make(this, [](void* d, TObject*) { Self<TFrameStructure>(d)->PopupOpening(); });
  FTree->SetPopupMenu(FPopup);
}

void TFrameStructure::ApplyStrings() {
  // Each literal carries the English and the Turkish text, separated by a bar, for Tr.
  LblTitle->SetText(Tr(QStringLiteral("Structure|Yapı")));
  FMiBringToFront->SetText(Tr(QStringLiteral("Bring to Front|Öne Getir")));
  FMiSendToBack->SetText(Tr(QStringLiteral("Send to Back|Arkaya Gönder")));
  FMiDelete->SetText(Tr(QStringLiteral("Delete|Sil")));
}

void TFrameStructure::ApplyTheme(TIDETheme* ATheme) {
  FTheme = ATheme;
  if (!ATheme) return;
  PaintLabel(ATheme, LblTitle, true);
  // With no setting left to the style, the size and weight set below take effect, and the colour
  // no longer comes from the style as it did after construction.
  LblTitle->SetStyledSettings(TStyledSettings{});
  LblTitle->TextSettings()->Font()->SetSize(11);
  LblTitle->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  // The Kit tree in the theme's panel colours.
  FTree->SetFillColor(ATheme->Panel());
  FTree->SetStrokeColor(ATheme->Border());
  FTree->SetNodeFillColor(ATheme->Panel());
  FTree->SetNodeFontColor(ATheme->Text());
  FTree->SetSelectedFillColor(ATheme->Accent());
  FTree->SetSelectedFontColor(TIDETheme::kWhite);
  FTree->SetLineColor(ATheme->Border());
}

void TFrameStructure::Rebuild(TIDEDesigner* ADesigner, TIDEComponentCatalog* ACatalog) {
  // The former value is restored at the end instead of false, so a rebuild started while the guard
  // is already set does not lift it early. The outer catch does the same when filling the tree
  // throws; the inner one pairs EndUpdate with BeginUpdate.
  const bool was = FUpdating;
  FUpdating = true;
  try {
    FDesigner = ADesigner;
    // A null catalogue keeps the previous one as long as a designer is given; it is dropped only
    // when both are null.
    if (ACatalog)
      FCatalog = ACatalog;
    else if (!ADesigner)
      FCatalog = nullptr;
    EnsurePopup();
    FTree->BeginUpdate();
    try {
      // The keys are raw node pointers, so the entries go before the tree discards its nodes.
      FNodeControls.clear();
      FTree->Clear();
      if (ADesigner && ADesigner->Surface()) {
        TForm* form = ADesigner->EditForm();
        // A form named Form1 gives the root "Form1: TForm"; without a form or a name it reads
        // "Form: TForm".
        const QString name = form && !form->Name().isEmpty() ? form->Name() : QStringLiteral("Form");
        TKitTreeNode* root = FTree->AddNode(nullptr, name + QStringLiteral(": TForm"));
        // The root maps to the surface, not to the form, so selecting it or dropping on it means
        // the surface.
        FNodeControls.insert(root, TWeakRef<TControl>(ADesigner->Surface()));
        AddChildren(ADesigner->Surface(), root);
        root->Expand();
      }
    } catch (...) {
      FTree->EndUpdate();
      throw;
    }
    FTree->EndUpdate();
  } catch (...) {
    FUpdating = was;
    throw;
  }
  FUpdating = was;
}

// Adds the children of AObj below ANode, depth first and in child order, and records each new node
// in the map.
void TFrameStructure::AddChildren(TFmxObject* AObj, TKitTreeNode* ANode) {
  for (int i = 0; i < AObj->ChildrenCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(AObj->Children(i));
    if (!c || IsMarked(c)) continue;
    // An internal child gets no node, but its children are attached to ANode. A button inside such
    // a layer therefore appears directly under the control that holds the layer.
    if (TIDEDesigner::IsInternalChild(c)) {
      AddChildren(c, ANode);
      continue;
    }
    // A rectangle that fills its parent through Contents alignment is left out with its subtree;
    // one with another alignment is listed.
    if (c->ClassName() == QLatin1String("TRectangle") && c->Align() == TAlignLayout::Contents) continue;
    const QString text = c->Name().isEmpty() ? c->ClassName() : c->Name() + QStringLiteral(": ") + c->ClassName();
    TKitTreeNode* node = FTree->AddNode(ANode, text);
    FNodeControls.insert(node, TWeakRef<TControl>(c));
    AddChildren(c, node);
  }
}

// A null node, a node not in the map and a node whose control is gone all give null, so callers
// need a single check.
TControl* TFrameStructure::NodeControl(const TKitTreeNode* ANode) const {
  if (!ANode) return nullptr;
  auto it = FNodeControls.constFind(ANode);
  return it == FNodeControls.constEnd() ? nullptr : it->Get();
}

TKitTreeNode* TFrameStructure::FindNode(const TControl* AControl) const {
  // Needed for more than speed: a node whose control was freed also yields null, and a null
  // argument would match it.
  if (!AControl) return nullptr;
  std::function<TKitTreeNode*(TKitTreeNode*)> walk = [&](TKitTreeNode* n) -> TKitTreeNode* {
    if (NodeControl(n) == AControl) return n;
    for (int i = 0; i < n->Count(); ++i)
      if (TKitTreeNode* f = walk(n->Items(i))) return f;
    return nullptr;
  };
  for (int i = 0; i < FTree->NodeCount(); ++i)
    if (TKitTreeNode* f = walk(FTree->Nodes(i))) return f;
  return nullptr;
}

QString TFrameStructure::Outline() const {
  QString out;
  std::function<void(TKitTreeNode*, int)> walk = [&](TKitTreeNode* n, int depth) {
    // The indent is two blanks per level, so a button in a panel on the form (depth 2) starts
    // after four. Collapsed nodes are included.
    out += QString(depth * 2, QLatin1Char(' ')) + n->Text() + QLatin1Char('\n');
    for (int i = 0; i < n->Count(); ++i) walk(n->Items(i), depth + 1);
  };
  for (int i = 0; i < FTree->NodeCount(); ++i) walk(FTree->Nodes(i), 0);
  return out;
}

// Host to tree. Null clears the selection; a control without a node leaves the selection as it
// was.
void TFrameStructure::SyncSelection(TControl* AControl) {
  if (FUpdating) return;
  FUpdating = true;
  if (!AControl) {
    FTree->SetSelectedNode(nullptr);
  } else if (TKitTreeNode* node = FindNode(AControl)) {
    // Opens the ancestors first, since Rebuild expands only the root and the node could otherwise
    // be hidden.
    for (TKitTreeNode* p = node->ParentNode(); p; p = p->ParentNode()) p->Expand();
    FTree->SetSelectedNode(node);
  }
  FUpdating = false;
}

// Tree to host. Selections made by Rebuild or SyncSelection are stopped by FUpdating, which
// prevents an echo back to the host.
void TFrameStructure::NodeSelected(TKitTreeNode* ANode) {
  if (FUpdating) return;
  if (TControl* c = NodeControl(ANode); c && OnSelect) OnSelect(this, c);
}

// Reports the surface on each left release while the root has the focus, even if the tree's
// selection did not change. Other nodes are left to NodeSelected.
void TFrameStructure::TreeMouseUp() {
  if (FUpdating || !FDesigner || !FTree->FocusedNode()) return;
  TControl* c = NodeControl(FTree->FocusedNode());
  if (c && c == FDesigner->Surface() && OnSelect) OnSelect(this, c);
}

void TFrameStructure::DeleteKey() {
  if (OnDelete) OnDelete(this);
}

void TFrameStructure::PopupOpening() {
  // Asked each time the menu opens, because the designer's selection can change without the menu
  // being told. One answer governs both order commands and Delete.
  const bool can = FDesigner && FDesigner->CanDeleteSelected();
  FMiBringToFront->SetEnabled(can);
  FMiSendToBack->SetEnabled(can);
  FMiDelete->SetEnabled(can);
}

void TFrameStructure::MenuOrder(bool AFront) {
  if (!FDesigner) return;
  // The host hears of the edit before anything changes. Its handler may call Rebuild without a
  // designer, hence the second check of FDesigner.
  if (OnBeforeEdit) OnBeforeEdit(this);
  if (!FDesigner) return;
  const bool changed = AFront ? FDesigner->BringSelectedToFront() : FDesigner->SendSelectedToBack();
  if (changed && OnOrderChange) OnOrderChange(this);
}

void TFrameStructure::DropNode(TKitTreeNode* ASource, TKitTreeNode* ADest, bool& ACanDrop) {
  // Stays false even after a successful reparent, so the tree leaves its nodes in place.
  ACanDrop = false;
  if (!FDesigner) return;
  TControl* child = NodeControl(ASource);
  TControl* surface = FDesigner->Surface();
  TControl* dest = NodeControl(ADest);
  // The surface is the default target: it is used when the drop hits no node or a node whose
  // control is gone.
  TControl* newParent = surface;
  if (dest) {
    if (FDesigner->CanParent(dest, FCatalog)) {
      newParent = dest;
    } else {
      // The user control that holds the destination (a button inside a scroll box: the box,
      // not its content layer).
      auto* p = dynamic_cast<TControl*>(dest->Parent());
      TControl* resolved = p ? TIDEDesigner::ResolveUserControl(p) : nullptr;
      newParent = resolved ? resolved : surface;
    }
  }
  // The root stands for the surface and cannot be moved.
  if (!child || child == surface || !newParent) return;
  // Asked before OnBeforeEdit, so a refused drop does not announce an edit to the host.
  if (!FDesigner->CanReparent(child, newParent, FCatalog)) return;
  if (OnBeforeEdit) OnBeforeEdit(this);
  if (FDesigner->ReparentControl(child, newParent, FCatalog) && OnReparent) OnReparent(this, child, newParent);
}
