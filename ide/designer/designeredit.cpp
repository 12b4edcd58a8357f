// Selection, hit testing, parenting, placing, naming, the clipboard and arranging of the
// designer. Geometry is the controls' float model (position in the parent, width, height).
#include "ide/designer/designer.h"

#include "ide/designer/componentcatalog.h"
#include "platform/objtext/objparser.h"
#include "platform/objtext/objreader.h"
#include "platform/objtext/objwriter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/typeinfo/typeinfo.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QSet>

#include <cmath>
#include <functional>

namespace {

// Names are compared in lower case throughout, so "Button1" and "BUTTON1" count as the same name.
// Keys put in the name sets have to be folded with this too, or lookups miss them.
QString Fold(const QString& s) { return s.toLower(); }

// Under the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
float RoundEven(float v) { return float(std::nearbyint(double(v))); }

// An object counts as inside itself, since the walk starts at obj and not at its parent. A null
// obj is inside nothing.
bool IsInside(const TFmxObject* obj, const TFmxObject* ancestor) {
  for (const TFmxObject* p = obj; p; p = p->Parent())
    if (p == ancestor) return true;
  return false;
}

// Adds the folded names of a kept block and of the blocks nested in it; unnamed blocks are
// skipped, but their children are still visited.
void CollectNodeNames(const TObjNode& node, QSet<QString>& out) {
  if (!node.Name.isEmpty()) out.insert(Fold(node.Name));
  for (const TObjNode& c : node.Children) CollectNodeNames(c, out);
}

// Gives a kept block (and the blocks inside it) names neither `taken` nor given already; every
// name it ends with is added to `given`.
void RenameNode(TObjNode& node, const std::function<bool(const QString&)>& taken, QSet<QString>& given,
                const std::function<QString(const QString&)>& unique) {
  // The outer block is settled and recorded before its children, so a child with the same name
  // finds it in use and is the one renamed. An unnamed block stays unnamed.
  if (!node.Name.isEmpty()) {
    if (taken(Fold(node.Name))) node.Name = unique(node.ClassName);
    given.insert(Fold(node.Name));
  }
  for (TObjNode& c : node.Children) RenameNode(c, taken, given, unique);
}

// Drops the leading T of a class name: "TButton" gives "Button", the stem for "Button1",
// "Button2". A lone "T" is kept, so the stem is never cut down to nothing.
QString NameBase(const QString& cls) {
  return cls.size() > 1 && cls[0] == QLatin1Char('T') ? cls.mid(1) : cls;
}

}  // namespace

// ---- selection ----

void TIDEDesigner::PurgeSelection() {
  // Runs backwards because removeAt shifts the later items down; going forwards would skip the one
  // after each removal.
  for (int i = FSelection.size() - 1; i >= 0; --i)
    if (!IsSelectable(FSelection[i])) FSelection.removeAt(i);
}

// The old selection is dropped even when the new control turns out not to be selectable, so a
// failed call leaves nothing selected.
void TIDEDesigner::SelectControl(TControl* AControl) {
  FSelection.clear();
  TControl* c = ResolveUserControl(AControl);
  if (IsSelectable(c)) FSelection << c;
}

// A control already in the list is moved to its end. The last item is the one Selected() returns,
// and so the reference for AlignSelected and SameSizeSelected.
void TIDEDesigner::AddToSelection(TControl* AControl) {
  TControl* c = ResolveUserControl(AControl);
  if (!IsSelectable(c)) return;
  FSelection.removeAll(c);
  FSelection << c;
}

void TIDEDesigner::ToggleSelection(TControl* AControl) {
  TControl* c = ResolveUserControl(AControl);
  if (!IsSelectable(c)) return;
  if (FSelection.contains(c))
    FSelection.removeAll(c);
  else
    FSelection << c;
}

// Purging comes first, so the index counts only entries that can still be selected. An index out
// of range gives null.
TControl* TIDEDesigner::SelectedAt(int AIndex) {
  PurgeSelection();
  return AIndex >= 0 && AIndex < FSelection.size() ? FSelection[AIndex] : nullptr;
}

// The most recently added control is the primary one, hence last() and not first().
TControl* TIDEDesigner::Selected() {
  PurgeSelection();
  return FSelection.isEmpty() ? nullptr : FSelection.last();
}

int TIDEDesigner::SelectedCount() {
  PurgeSelection();
  return int(FSelection.size());
}

// Gives the selected controls that have no selected ancestor, in selection order. With a panel and
// a button inside it both selected, only the panel is returned. Deleting and copying work on these
// roots, because the subtree of a root goes with it and a nested control would otherwise be
// handled twice.
QList<TControl*> TIDEDesigner::SelectionRoots() {
  PurgeSelection();
  QList<TControl*> roots;
  for (TControl* c : FSelection) {
    bool nested = false;
    for (TFmxObject* p = c->Parent(); p && !nested; p = p->Parent()) {
      auto* pc = dynamic_cast<TControl*>(p);
      nested = pc && pc != c && FSelection.contains(pc) && IsSelectable(pc);
    }
    if (!nested) roots << c;
  }
  return roots;
}

// A click on empty surface, on the surface itself or on chrome clears the selection. The position
// is in surface coordinates, which FindControlAt expects when it starts from the surface.
void TIDEDesigner::SelectAt(QPointF ALocalPos) {
  if (!FSurface) {
    FSelection.clear();
    return;
  }
  TControl* hit = FindControlAt(FSurface, ALocalPos);
  if (!hit || hit == FSurface || IsChrome(hit))
    FSelection.clear();
  else
    SelectControl(hit);
}

void TIDEDesigner::SelectControlsInRect(QRectF ASurfaceRect, bool AAdditive) {
  if (!FSurface) return;
  if (!AAdditive) FSelection.clear();
  // A rectangle dragged up or left has negative sizes. From (50,50) to (10,20) the width is -40;
  // normalized it starts at (10,20) and is 40 by 30, which intersects() can test.
  const QRectF want = ASurfaceRect.normalized();
  const QPointF origin = FSurface->LocalToAbsolute(QPointF(0, 0));
  std::function<void(TFmxObject*)> walk = [&](TFmxObject* parent) {
    for (int i = 0; i < parent->ChildrenCount(); ++i) {
      auto* c = dynamic_cast<TControl*>(parent->Children(i));
      if (!c || c == FSurfaceBg || IsChrome(c) || IsGuide(c) || !c->Visible()) continue;
      // An internal child is not selectable in its own right, but it may hold user controls, so
      // only its contents are considered.
      if (IsInternalChild(c)) {
        walk(c);
        continue;
      }
      // Both corners are taken to absolute coordinates and made relative to the surface origin, so
      // controls at any depth can be compared with the one rectangle.
      const QRectF r = QRectF(c->LocalToAbsolute(QPointF(0, 0)) - origin,
                              c->LocalToAbsolute(QPointF(c->Width(), c->Height())) - origin)
                           .normalized();
      // Touching the rectangle is enough; the control need not lie fully within it. Containers are
      // entered whether or not they were hit themselves, so a container and its children can end
      // up selected together.
      if (r.intersects(want) && IsSelectable(c)) AddToSelection(c);
      if (CanParent(c)) walk(c);
    }
  };
  walk(FSurface);
}

void TIDEDesigner::SelectAll() {
  if (!FSurface) return;
  SelectControlsInRect(QRectF(0, 0, FSurface->Width(), FSurface->Height()), false);
}

// With AAlt the pick moves one level up, to the parent of the control hit. It stays on the control
// when that parent is the surface or cannot be selected.
TControl* TIDEDesigner::ResolvePickControl(TControl* AHit, bool AAlt) {
  TControl* c = ResolveUserControl(AHit);
  if (AAlt && c) {
    auto* p = dynamic_cast<TControl*>(c->Parent());
    if (p && p != FSurface && IsSelectable(p)) return p;
  }
  return c;
}

QString TIDEDesigner::SelectionNames() {
  PurgeSelection();
  QStringList names;
  for (TControl* c : FSelection) names << c->Name();
  return names.join(QLatin1Char(','));
}

// Takes the comma separated form that SelectionNames produces. Names that match no control are
// skipped, and the order is kept, so the last name found becomes the primary selection again.
void TIDEDesigner::SelectByNames(const QString& ANames) {
  FSelection.clear();
  if (!FEditForm) return;
  for (const QString& n : ANames.split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (auto* c = dynamic_cast<TControl*>(FEditForm->FindComponent(n.trimmed()))) AddToSelection(c);
}

// ---- hit testing and parenting ----

TControl* TIDEDesigner::FindControlAt(TFmxObject* AParent, QPointF P) {
  if (!AParent) return nullptr;
  // Later children are drawn over earlier ones, so the search runs from the last to the first and
  // finds the topmost control.
  for (int i = AParent->ChildrenCount() - 1; i >= 0; --i) {
    auto* c = dynamic_cast<TControl*>(AParent->Children(i));
    if (!c || c == FSurfaceBg || IsChrome(c) || IsGuide(c) || !c->Visible()) continue;
    // P is in the coordinates of AParent. Subtracting the child's position gives the point in the
    // child, which is what the recursive call needs.
    const QPointF L = P - QPointF(c->Position()->X(), c->Position()->Y());
    if (L.x() < 0 || L.y() < 0 || L.x() > c->Width() || L.y() > c->Height()) continue;
    // An internal child never counts as a hit. When nothing inside it is hit, the search goes on
    // with the siblings behind it.
    if (IsInternalChild(c)) {
      if (TControl* inner = FindControlAt(c, L)) return inner;
      continue;
    }
    TControl* deeper = FindControlAt(c, L);
    if (!deeper) return c;
    // The outer 8 units of a container pick the container even where a child covers them, so a
    // fully covered container can still be clicked. In one 100 wide, x = 5 or x = 95 picks the
    // container and x = 50 the child.
    const bool border = L.x() < 8 || L.y() < 8 || L.x() > c->Width() - 8 || L.y() > c->Height() - 8;
    if (border && CanParent(c)) return c;
    return deeper;
  }
  return nullptr;
}

// The surface accepts children whatever the catalog says. For other controls the class decides, by
// the given catalog or else the designer's own; with neither the answer is no.
bool TIDEDesigner::CanParent(const TControl* ACtrl, TIDEComponentCatalog* ACatalog) const {
  if (!ACtrl) return false;
  if (ACtrl == FSurface) return true;
  TIDEComponentCatalog* cat = ACatalog ? ACatalog : FCatalog;
  return cat && cat->CanParentClass(ACtrl->ClassName());
}

bool TIDEDesigner::CanReparent(TControl* AChild, TControl* ANewParent, TIDEComponentCatalog* ACatalog) const {
  if (!AChild || !ANewParent || AChild == ANewParent || AChild->Parent() == ANewParent || AChild == FSurface)
    return false;
  if (!CanParent(ANewParent, ACatalog)) return false;
  // Moving a control into its own subtree would make a loop in the parent chain, and the upward
  // walks over Parent() would not end.
  return !IsInside(ANewParent, AChild);
}

bool TIDEDesigner::ReparentControl(TControl* AChild, TControl* ANewParent, TIDEComponentCatalog* ACatalog) {
  if (!CanReparent(AChild, ANewParent, ACatalog)) return false;
  // The absolute position is read before the parent changes, so the control stays where it is on
  // screen. With unscaled parents, a control at (120,80) on the surface that moves into a panel at
  // (100,50) gets the position (20,30).
  const QPointF abs = AChild->LocalToAbsolute(QPointF(0, 0));
  const QPointF local = ANewParent->AbsoluteToLocal(abs);
  AChild->SetParent(ANewParent);
  AChild->Position()->SetPoint(float(local.x()), float(local.y()));
  FSelection = {AChild};
  MarkDirty();
  return true;
}

// ---- deleting and z-order ----

bool TIDEDesigner::CanDeleteSelected() {
  PurgeSelection();
  return !FSelection.isEmpty();
}

bool TIDEDesigner::DeleteSelected(TStringList* ADeletedNames) {
  if (!CanDeleteSelected()) return false;
  // The roots are worked out before the selection is cleared, because they are computed from it.
  // The selection is cleared before anything is freed, so it never holds pointers to freed
  // controls.
  const QList<TControl*> roots = SelectionRoots();
  FSelection.clear();
  // Collects the names of a whole subtree, without guides and chrome. It writes through
  // ADeletedNames unchecked, so it may be called only when that list was given, and before the
  // tree is freed.
  std::function<void(TFmxObject*)> names = [&](TFmxObject* o) {
    if (IsGuide(o) || IsChrome(o)) return;
    if (dynamic_cast<TControl*>(o) && !o->Name().isEmpty()) ADeletedNames->Add(o->Name());
    // Kept blocks inside the control go with it; their names are reported too.
    std::function<void(const TObjNode&)> kept = [&](const TObjNode& n) {
      if (!n.Name.isEmpty()) ADeletedNames->Add(n.Name);
      for (const TObjNode& c : n.Children) kept(c);
    };
    for (const TObjNode& n : FUnknown->Children(o)) kept(n);
    for (int i = 0; i < o->ChildrenCount(); ++i) names(o->Children(i));
  };
  // Controls inside a root belong to the edit form, not to the root: they go first. Each is
  // freed where it stands (taken out of the surface first, its widget would make Qt walk the
  // whole window once per control).
  std::function<void(TFmxObject*)> freeTree = [&](TFmxObject* o) {
    // The children are copied to a list first, because freeing one changes the child list being
    // read. Those the edit form does not own are left to the object that holds them.
    QList<TFmxObject*> children;
    for (int i = 0; i < o->ChildrenCount(); ++i) children << o->Children(i);
    for (TFmxObject* c : children)
      if (c->Owner() == FEditForm) freeTree(c);
    TObject::Free(o);
  };
  int deleted = 0;
  for (TControl* r : roots) {
    if (ADeletedNames) names(r);
    freeTree(r);
    ++deleted;
  }
  if (deleted) MarkDirty();
  return deleted > 0;
}

bool TIDEDesigner::BringSelectedToFront() {
  if (!CanDeleteSelected()) return false;
  bool moved = false;
  // Controls are raised in selection order, so among siblings the last selected ends up in front.
  // Only a changed index counts as a move, so the document is not marked dirty for nothing.
  for (TControl* c : QList<TControl*>(FSelection)) {
    if (!c->Parent()) continue;
    const int before = c->Index();
    c->BringToFront();
    moved = moved || c->Index() != before;
  }
  if (moved) MarkDirty();
  return moved;
}

bool TIDEDesigner::SendSelectedToBack() {
  if (!CanDeleteSelected()) return false;
  bool moved = false;
  for (TControl* c : QList<TControl*>(FSelection)) {
    if (!c->Parent()) continue;
    const int before = c->Index();
    c->SendToBack();
    // The background has to stay behind every control on the surface, so it goes to the back again
    // after each one. The index is compared after that: a control already just above the
    // background goes from 1 to 0 and back to 1, which is no move.
    if (c->Parent() == FSurface && FSurfaceBg) FSurfaceBg->SendToBack();
    moved = moved || c->Index() != before;
  }
  if (moved) MarkDirty();
  return moved;
}

// ---- names ----

void TIDEDesigner::CollectKeptNames(QSet<QString>& ANames) const {
  if (!FEditForm) return;
  std::function<void(const TObject*)> fromObject = [&](const TObject* o) {
    for (const TObjNode& n : FUnknown->Children(o)) CollectNodeNames(n, ANames);
  };
  fromObject(FEditForm);
  for (int i = 0; i < FEditForm->ComponentCount(); ++i) fromObject(FEditForm->Components(i));
}

// Checks a name against the form, the root, the form's components, the unit, the surface and the
// kept blocks, ignoring case and outer spaces. An empty name is never in use.
bool TIDEDesigner::NameInUse(const QString& AName, const TComponent* AExcept) const {
  const QString name = AName.trimmed();
  if (name.isEmpty()) return false;
  const QString key = Fold(name);
  if (FEditForm) {
    if (Fold(FEditForm->Name()) == key || Fold(FRootObjectName) == key) return true;
    for (int i = 0; i < FEditForm->ComponentCount(); ++i) {
      TComponent* c = FEditForm->Components(i);
      // AExcept and everything inside it are passed over, so a control can be checked against the
      // rest of the form without clashing with its own subtree.
      if (Fold(c->Name()) != key || c == AExcept) continue;
      auto* fc = dynamic_cast<TFmxObject*>(c);
      auto* ex = dynamic_cast<const TFmxObject*>(AExcept);
      if (fc && ex && IsInside(fc, ex)) continue;
      return true;
    }
  }
  if (!FDocName.trimmed().isEmpty() && Fold(FDocName.trimmed()) == key) return true;
  if (FSurface && Fold(FSurface->Name()) == key && !FSurface->Name().isEmpty()) return true;
  QSet<QString> kept;
  CollectKeptNames(kept);
  return kept.contains(key);
}


QString TIDEDesigner::UniqueComponentName(const QString& AClassName) const {
  // One index of the names in use, then the first free number.
  QSet<QString> used;
  if (FEditForm) {
    used.insert(Fold(FEditForm->Name()));
    for (int i = 0; i < FEditForm->ComponentCount(); ++i) used.insert(Fold(FEditForm->Components(i)->Name()));
  }
  used.insert(Fold(FRootObjectName));
  used.insert(Fold(FDocName.trimmed()));
  if (FSurface) used.insert(Fold(FSurface->Name()));
  CollectKeptNames(used);
  const QString base = NameBase(AClassName);
  // Numbers start at 1 and gaps are filled: with Button1 and Button3 in use, a TButton gets
  // "Button2". The set is finite, so a free number is always reached.
  for (int n = 1;; ++n) {
    const QString candidate = base + QString::number(n);
    if (!used.contains(Fold(candidate))) return candidate;
  }
}

// Names the control before its children and sets each name at once, so the next lookup already
// counts it. AExcept is passed down unchanged, which keeps the same subtree exempt at every level.
// Guides and chrome are skipped with all they contain.
void TIDEDesigner::EnsureUniqueNames(TControl* AControl, const TControl* AExcept) {
  if (!AControl || IsGuide(AControl) || IsChrome(AControl)) return;
  if (AControl->Name().isEmpty() || NameInUse(AControl->Name(), AExcept))
    AControl->SetName(UniqueComponentName(AControl->ClassName()));
  for (int i = 0; i < AControl->ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(AControl->Children(i))) EnsureUniqueNames(c, AExcept);
}

// ---- placing ----

TControl* TIDEDesigner::FindParentAt(QPointF ALocalPos, TIDEComponentCatalog* ACatalog) {
  TFmxObject* p = FindControlAt(FSurface, ALocalPos);
  while (p && p != FSurface) {
    auto* c = dynamic_cast<TControl*>(p);
    if (!c) return FSurface;
    if (CanParent(c, ACatalog)) return c;
    p = p->Parent();
  }
  return FSurface;
}

// Subtracts the position of each control from AParent up to the surface. The surface point
// (150,90) becomes (50,40) in a panel at (100,50). For the surface itself the point is unchanged.
QPointF TIDEDesigner::ToParentCoords(QPointF ASurfacePos, TFmxObject* AParent) const {
  QPointF p = ASurfacePos;
  for (TFmxObject* o = AParent; o && o != FSurface; o = o->Parent())
    if (auto* c = dynamic_cast<TControl*>(o)) p -= QPointF(c->Position()->X(), c->Position()->Y());
  return p;
}

TControl* TIDEDesigner::PlaceControl(const QString& AClassName, QPointF ALocalPos, TIDEComponentCatalog* ACatalog) {
  if (FLoadFailed) return nullptr;
  EnsureSurface();
  if (!FSurface) return nullptr;
  TIDEComponentCatalog* cat = ACatalog ? ACatalog : FCatalog;
  if (!cat) return nullptr;
  TIDEComponentInfo* info = cat->Find(AClassName);
  const TClassInfo* cls = cat->Resolve(AClassName);
  // Only classes that descend from TControl and can be created pass. This is settled before the
  // edit form is asked for, so an unsuitable class name does not bring one into being.
  if (!cls || !cls->InheritsFrom(TControl::StaticClass()) || !cls->HasFactory()) return nullptr;
  TForm* form = EnsureEditForm();
  TControl* parent = FindParentAt(ALocalPos, cat);
  // The edit form becomes the owner, while the parent set further down only decides where the
  // control sits. FindComponent and the name checks rely on that ownership.
  auto* ctrl = dynamic_cast<TControl*>(cls->CreateInstance(form));
  if (!ctrl) return nullptr;
  ctrl->SetName(UniqueComponentName(cls->ClassName()));
  ctrl->SetBounds(0, 0, info ? info->DefaultWidth() : 100, info ? info->DefaultHeight() : 32);
  // A control with a published Text property shows its name as its first text, so the name must be
  // set before this. A value the property rejects is ignored and the control is placed all the
  // same.
  if (const TPropertyInfo* text = cls->FindProperty(QStringLiteral("Text"))) {
    try {
      if (text->Visibility == TMemberVisibility::mvPublished)
        text->SetValue(ctrl, TValue::FromVariant(text->Type, Variant(ctrl->Name())));
    } catch (const Exception&) {
    }
  }
  // The point is converted first and snapped after, so the control lands on the grid of its parent
  // and not on that of the surface.
  const QPointF at = ToParentCoords(ALocalPos, parent);
  ctrl->Position()->SetPoint(SnapValue(float(at.x())), SnapValue(float(at.y())));
  ctrl->SetParent(parent);
  if (info && info->DesignGuide()) AddDesignGuide(ctrl);
  FSelection = {ctrl};
  MarkDirty();
  return ctrl;
}

// ---- clipboard ----

QString TIDEDesigner::ComponentToDfmText(TControl* AControl) {
  if (!AControl || FLoadFailed || !FEditForm) return {};
  // Guides and chrome are never among the design children, so they stay where they are.
  TObjTextWriter writer;
  // The writer gets the same store that pasted text is read into, so content the designer could
  // not turn into properties or controls can be written out with the control.
  writer.UnknownStore = FUnknown.get();
  writer.OnFindMethodName = [](TComponent*, const TMethod&) { return QString(); };
  writer.OnGetChildren = [this](TComponent* parent, TComponent*) { return DesignChildren(parent); };
  return writer.WriteComponent(AControl);
}

// The names a paste must not give: folded, those of the edit form's components (kept up to date
// as pasted ones are named), the form's, the root's and the unit's, and those inside kept blocks.
struct TIDEDesigner::TNameIndex {
  QSet<QString> Fixed;     // the form, the root, the unit
  QSet<QString> Kept;      // inside the kept blocks of the form and of its components
  QString Surface;         // the surface's, when it has one
  // One key can hold several components, so a check can pass over an excepted one and still see
  // another with the same name.
  QHash<QString, QList<const TComponent*>> Components;

  void Add(const TComponent* c) {
    if (!c->Name().isEmpty()) Components[Fold(c->Name())].append(c);
  }
  // Every name UniqueComponentName counts as used, and those added while renaming kept blocks.
  bool Taken(const QString& key, const QSet<QString>* extra = nullptr) const {
    return Components.contains(key) || Fixed.contains(key) || Kept.contains(key) || key == Surface ||
           (extra && extra->contains(key));
  }
  QString Unique(const QString& cls, const QSet<QString>* extra = nullptr) const {
    const QString base = NameBase(cls);
    for (int n = 1;; ++n) {
      const QString candidate = base + QString::number(n);
      if (!Taken(Fold(candidate), extra)) return candidate;
    }
  }
};

void TIDEDesigner::BuildNameIndex(TNameIndex& AIndex) const {
  AIndex = TNameIndex();
  if (FEditForm) {
    AIndex.Fixed.insert(Fold(FEditForm->Name()));
    for (int i = 0; i < FEditForm->ComponentCount(); ++i) AIndex.Add(FEditForm->Components(i));
  }
  AIndex.Fixed.insert(Fold(FRootObjectName));
  AIndex.Fixed.insert(Fold(FDocName.trimmed()));
  if (FSurface && !FSurface->Name().isEmpty()) AIndex.Surface = Fold(FSurface->Name());
  CollectKeptNames(AIndex.Kept);
}

// Pastes a single text with an index of its own. PasteAt builds one index for all its texts
// instead, so later texts see the names given to earlier ones without a new scan of the form.
TControl* TIDEDesigner::DfmTextToComponent(const QString& AText, TFmxObject* AParent, QPointF APosition) {
  TNameIndex names;
  BuildNameIndex(names);
  return PasteText(AText, AParent, APosition, names);
}

TControl* TIDEDesigner::PasteText(const QString& AText, TFmxObject* AParent, QPointF APosition, TNameIndex& ANames) {
  if (AText.trimmed().isEmpty() || !AParent || !FEditForm || FLoadFailed) return nullptr;
  // The classes have to be registered before reading starts, because the resolver below looks them
  // up with GetClass.
  if (FCatalog) FCatalog->EnsureStreamingRegistered();
  TObjNode node = ParseObjectText(AText);
  // The text reads into a designing scratch owner, so nothing it names starts; its components
  // then become the edit form's, with fresh names where theirs are taken.
  TComponent scratch(nullptr);
  scratch.SetDesigning(true);
  TObjTextReader reader;
  reader.UnknownStore = FUnknown.get();
  // A class the designer does not allow is reported as unresolved, just like an unknown one, so no
  // instance of it is made from the text.
  reader.OnResolveClass = [](const QString& name) -> const TClassInfo* {
    const TClassInfo* cls = GetClass(name);
    return TIDEDesigner::IsAllowedClass(cls) ? cls : nullptr;
  };
  // Invalid values are left unhandled; every other kind of error is passed over and reading
  // continues. Event handlers and references that cannot be resolved are kept as identifiers in
  // the store instead of being lost.
  reader.OnError = [this](const TObjReadError& e, bool& handled) {
    handled = e.Kind != TObjReadErrorKind::InvalidValue;
    if (e.Component && (e.Kind == TObjReadErrorKind::MethodNotFound ||
                        e.Kind == TObjReadErrorKind::UnresolvedReference))
      FUnknown->Keep(e.Component, {e.PropertyName, TObjValue::Ident(e.Value), e.Line});
  };
  // Every object block inside the pasted one is told its parent; the reader has them owned by
  // the block read, and they become the edit form's like it.
  QList<TComponent*> blocks;
  // The reader may report a child more than once. The set keeps it from being listed twice, and so
  // from being moved to the form twice.
  QSet<TComponent*> seen;
  reader.OnSetParent = [&blocks, &seen](TComponent* child, TComponent* parent) {
    auto* c = dynamic_cast<TFmxObject*>(child);
    auto* p = dynamic_cast<TFmxObject*>(parent);
    if (c && p) c->SetParent(p);
    if (!seen.contains(child)) {
      seen.insert(child);
      blocks << child;
    }
  };
  TComponent* comp = reader.ReadComponent(node, &scratch);
  auto* ctrl = dynamic_cast<TControl*>(comp);
  // Text whose root is not a visual control cannot be placed, so whatever was read is freed.
  if (!ctrl) {
    if (comp) TObject::Free(comp);
    return nullptr;
  }
  ctrl->SetParent(nullptr);
  // Move every read component to the edit form with its name kept when free.
  QList<TComponent*> moved;
  QStringList names;
  // The name is noted and cleared before the insert, so the component cannot clash with one of the
  // same name on the form. The two lists stay in step: names[i] belongs to moved[i].
  const auto move = [&](TComponent* c) {
    names << c->Name();
    c->SetName(QString());
    FEditForm->InsertComponent(c);
    moved << c;
  };
  while (scratch.ComponentCount() > 0) move(scratch.Components(0));
  for (TComponent* c : blocks)
    if (c->Owner() == ctrl) move(c);
  // Names inside the kept blocks of what was read count while it is named.
  QSet<QString> keptRead;
  for (TComponent* c : moved)
    for (const TObjNode& n : FUnknown->Children(c)) CollectNodeNames(n, keptRead);
  // Follows the rule of NameInUse, but looks in the prepared index and also in the kept blocks
  // just read. Components inside the excepted one do not count.
  const auto inUse = [&](const QString& name, const TComponent* except) {
    const QString key = Fold(name.trimmed());
    if (key.isEmpty()) return false;
    if (ANames.Fixed.contains(key) || ANames.Kept.contains(key) || keptRead.contains(key) || key == ANames.Surface)
      return true;
    auto* ex = dynamic_cast<const TFmxObject*>(except);
    for (const TComponent* c : ANames.Components.value(key)) {
      if (c == except) continue;
      auto* fc = dynamic_cast<const TFmxObject*>(c);
      if (fc && ex && IsInside(fc, ex)) continue;
      return true;
    }
    return false;
  };
  for (int i = 0; i < moved.size(); ++i) {
    TComponent* c = moved[i];
    // Unnamed components that are not controls stay unnamed; an unnamed control gets a name.
    if (names[i].isEmpty() && !dynamic_cast<TControl*>(c)) continue;
    c->SetName(names[i].isEmpty() || inUse(names[i], c) ? ANames.Unique(c->ClassName(), &keptRead) : names[i]);
    // Added as soon as it is named, so a second component in the same text with that name is given
    // another.
    ANames.Add(c);
  }
  // Names inside kept blocks of the pasted controls are made unique too: against every
  // component's, the form's, the root's, the unit's and those kept elsewhere.
  QSet<QString> given;
  // The names in keptRead are left out on purpose: they belong to the very blocks being renamed,
  // and each block would clash with itself. Those already settled are found through `given`.
  const auto taken = [&](const QString& key) {
    return ANames.Components.contains(key) || ANames.Fixed.contains(key) || ANames.Kept.contains(key) ||
           given.contains(key);
  };
  const auto unique = [&](const QString& cls) {
    const QString base = NameBase(cls);
    for (int n = 1;; ++n) {
      const QString candidate = base + QString::number(n);
      if (!taken(Fold(candidate))) return candidate;
    }
  };
  for (TComponent* c : moved) {
    std::vector<TObjNode> kept = FUnknown->Children(c);
    if (kept.empty()) continue;
    // Forget drops all that is stored for the component, so its properties are read out first and
    // put back before the renamed blocks are added.
    const std::vector<TObjProperty> props = FUnknown->Properties(c);
    FUnknown->Forget(c);
    for (const TObjProperty& p : props) FUnknown->Keep(c, p);
    for (TObjNode& n : kept) {
      RenameNode(n, taken, given, unique);
      FUnknown->KeepChild(c, n);
    }
  }
  // What the kept blocks are called now is in use for the next paste.
  ANames.Kept.unite(given);
  // The position is in the coordinates of AParent, so callers convert it first. Guides come last
  // and are not among the components that were moved and named above.
  ctrl->Position()->SetPoint(float(APosition.x()), float(APosition.y()));
  ctrl->SetParent(AParent);
  AddDesignGuides(ctrl);
  return ctrl;
}

bool TIDEDesigner::CopySelected() {
  const QList<TControl*> roots = SelectionRoots();
  if (roots.isEmpty()) return false;
  // Reached only with something selected, so copying an empty selection leaves the earlier
  // clipboard alone. Resetting the offset makes the next paste start again one step from its
  // point.
  FClipboard.clear();
  FClipboardOffset = 0;
  for (TControl* r : roots) {
    const QString text = ComponentToDfmText(r);
    if (!text.trimmed().isEmpty()) FClipboard << text;
  }
  return !FClipboard.isEmpty();
}

// Nothing is deleted unless the copy produced text, so a failed copy does not lose the controls.
bool TIDEDesigner::CutSelected(TStringList* ADeletedNames) {
  if (!CopySelected()) return false;
  return DeleteSelected(ADeletedNames);
}

bool TIDEDesigner::PasteAt(QPointF ALocalPos) {
  if (!CanPaste() || FLoadFailed) return false;
  EnsureSurface();
  EnsureEditForm();
  // The target is found from the point before the offset is added, so repeated pastes at one point
  // go to the same parent as long as that point still finds it.
  TControl* target = FindParentAt(ALocalPos, nullptr);
  ++FClipboardOffset;
  // Each paste since the last copy shifts by another 8 units: the first lands at +8, the second at
  // +16, so the copies do not cover each other.
  const float offset = float(FClipboardOffset * 8);
  FSelection.clear();
  QPointF at = ALocalPos + QPointF(offset, offset);
  if (target != FSurface) at = ToParentCoords(at, target);
  int created = 0;
  TNameIndex names;
  BuildNameIndex(names);
  for (const QString& text : QStringList(FClipboard))
    if (TControl* c = PasteText(text, target, at, names)) {
      AddToSelection(c);
      ++created;
    }
  if (created) MarkDirty();
  return created > 0;
}

bool TIDEDesigner::DuplicateSelected() {
  const QList<TControl*> roots = SelectionRoots();
  if (roots.isEmpty() || !CopySelected()) return false;
  TControl* first = roots.first();
  // PasteAt wants surface coordinates, but a nested control's position is relative to its parent,
  // so it is converted by way of absolute coordinates.
  QPointF pos(first->Position()->X(), first->Position()->Y());
  if (first->Parent() != FSurface && FSurface)
    pos = FSurface->AbsoluteToLocal(first->LocalToAbsolute(QPointF(0, 0)));
  // PasteAt adds its own first step of 8, so the copy of a control at (40,40) on the surface lands
  // at (56,56). The clipboard is replaced by the duplicated controls.
  return PasteAt(pos + QPointF(8, 8));
}

// ---- arranging ----

float TIDEDesigner::SnapValue(float AValue) const {
  if (!FSnapToGrid || FGridSize <= 0) return AValue;
  // Rounds to the nearest grid line, halves to the even one: with a grid of 8, 21 becomes 24,
  // while 20 is 2.5 steps and becomes 16.
  return RoundEven(AValue / FGridSize) * FGridSize;
}

// The area that moves and resizes are held to. Without a parent control or a surface, the large
// fallback means there is practically no limit.
QSizeF TIDEDesigner::ParentBounds(const TControl* AControl) const {
  if (auto* p = dynamic_cast<const TControl*>(AControl->Parent())) return {p->Width(), p->Height()};
  if (FSurface) return {FSurface->Width(), FSurface->Height()};
  return {10000, 10000};
}

bool TIDEDesigner::NudgeSelected(float ADX, float ADY) {
  if ((std::fabs(ADX) < 0.001f && std::fabs(ADY) < 0.001f) || !CanDeleteSelected()) return false;
  for (TControl* c : FSelection) {
    const QSizeF pb = ParentBounds(c);
    float x = std::max(0.0f, c->Position()->X() + ADX), y = std::max(0.0f, c->Position()->Y() + ADY);
    // Keeps the right and bottom edges in the parent: with a parent 200 wide, a control 50 wide at
    // 148 nudged by 8 would reach 206, so it stops at 150. For a control wider than its parent
    // this goes negative, and the last max puts it at 0.
    if (x + c->Width() > pb.width()) x = float(pb.width()) - c->Width();
    if (y + c->Height() > pb.height()) y = float(pb.height()) - c->Height();
    c->Position()->SetPoint(std::max(0.0f, x), std::max(0.0f, y));
  }
  MarkDirty();
  return true;
}

bool TIDEDesigner::ResizeSelected(float ADW, float ADH) {
  if ((std::fabs(ADW) < 0.001f && std::fabs(ADH) < 0.001f) || !CanDeleteSelected()) return false;
  for (TControl* c : FSelection) {
    const QSizeF pb = ParentBounds(c);
    const float x = c->Position()->X(), y = c->Position()->Y();
    float w = std::max(c->Width() + ADW, 8.0f), h = std::max(c->Height() + ADH, 8.0f);
    // Only the size gives way at the parent's edge, never the position. At x = 150 in a parent 200
    // wide, a width of 40 grown by 20 is cut to 50. The minimum of 8 wins over the edge.
    if (x + w > pb.width()) w = std::max(float(pb.width()) - x, 8.0f);
    if (y + h > pb.height()) h = std::max(float(pb.height()) - y, 8.0f);
    c->SetBounds(x, y, w, h);
  }
  MarkDirty();
  return true;
}

bool TIDEDesigner::SnapSelectedToGrid() {
  if (!CanDeleteSelected()) return false;
  // This command works even when snapping is switched off, so it needs a usable step of its own
  // when the grid size is below 1.
  const float step = FGridSize < 1 ? 8.0f : FGridSize;
  for (TControl* c : FSelection) {
    const float x = std::max(0.0f, RoundEven(c->Position()->X() / step) * step);
    const float y = std::max(0.0f, RoundEven(c->Position()->Y() / step) * step);
    // A size never snaps to zero: with a step of 8, a width of 3 rounds to 0 and is raised to 8. A
    // position of 13 goes to 16.
    const float w = std::max(RoundEven(c->Width() / step) * step, step);
    const float h = std::max(RoundEven(c->Height() / step) * step, step);
    c->SetBounds(x, y, w, h);
  }
  MarkDirty();
  return true;
}

bool TIDEDesigner::AlignSelected(TIDEAlignKind AKind) {
  TControl* ref = Selected();
  if (!ref || FSelection.size() < 2) return false;
  const float L = ref->Position()->X(), T = ref->Position()->Y();
  const float R = L + ref->Width(), B = T + ref->Height();
  const float CX = L + ref->Width() / 2, CY = T + ref->Height() / 2;
  bool any = false;
  for (TControl* c : FSelection) {
    // Positions are relative to the parent, so only siblings of the reference can be lined up with
    // it; the others stay put.
    if (c == ref || c->Parent() != ref->Parent()) continue;
    float x = c->Position()->X(), y = c->Position()->Y();
    switch (AKind) {
      case TIDEAlignKind::akLeft: x = L; break;
      case TIDEAlignKind::akRight: x = R - c->Width(); break;
      case TIDEAlignKind::akTop: y = T; break;
      // Far edges are matched by subtracting the control's own size. With the reference ending at
      // 180, a control 50 long goes to 130.
      case TIDEAlignKind::akBottom: y = B - c->Height(); break;
      case TIDEAlignKind::akHCenter: x = CX - c->Width() / 2; break;
      case TIDEAlignKind::akVCenter: y = CY - c->Height() / 2; break;
    }
    c->Position()->SetPoint(x, y);
    any = true;
  }
  if (any) MarkDirty();
  return any;
}

bool TIDEDesigner::SameSizeSelected(bool AWidth, bool AHeight) {
  TControl* ref = Selected();
  if (!ref || FSelection.size() < 2) return false;
  bool any = false;
  for (TControl* c : FSelection) {
    // Sizes do not depend on the parent, so controls in different parents are matched too, unlike
    // when aligning.
    if (c == ref) continue;
    c->SetBounds(c->Position()->X(), c->Position()->Y(), AWidth ? ref->Width() : c->Width(),
                 AHeight ? ref->Height() : c->Height());
    any = true;
  }
  if (any) MarkDirty();
  return any;
}

// Evens out the gaps between at least three controls while the outermost two stay where they are.
bool TIDEDesigner::DistributeSelected(bool AHorizontal) {
  QList<TControl*> roots = SelectionRoots();
  if (roots.size() < 3) return false;
  const auto coord = [AHorizontal](TControl* c) { return AHorizontal ? c->Position()->X() : c->Position()->Y(); };
  const auto extent = [AHorizontal](TControl* c) { return AHorizontal ? c->Width() : c->Height(); };
  // Sorted by position, because the selection order says nothing about where the controls lie and
  // the first and last must be the outer ones.
  for (int i = 0; i < roots.size(); ++i)
    for (int j = i + 1; j < roots.size(); ++j)
      if (coord(roots[j]) < coord(roots[i])) std::swap(roots[i], roots[j]);
  float sum = 0;
  for (TControl* c : roots) sum += extent(c);
  const float first = coord(roots.first());
  const float span = coord(roots.last()) + extent(roots.last()) - first;
  // Widths 50, 30 and 40 at x = 0, 60 and 200 span 240 and sum to 120, so each of the two gaps is
  // 60 and the middle control goes to 110. When the controls need more than the span, the gap is
  // negative and they overlap evenly.
  const float gap = (span - sum) / float(roots.size() - 1);
  float r = first + extent(roots.first()) + gap;
  for (int i = 1; i < roots.size() - 1; ++i) {
    TControl* c = roots[i];
    if (AHorizontal)
      c->Position()->SetX(r);
    else
      c->Position()->SetY(r);
    r += extent(c) + gap;
  }
  MarkDirty();
  return true;
}
