/*
 * Keeps named brushes and finds them for the controls that paint with them. Lookup is by name and
 * returns a pointer into the brush object, so a caller should use it at once and not store it.
 * Controls that use resource brushes register in one shared set, and a change to a brush object
 * repaints that whole set, whichever name changed. There is no record of which control uses which
 * name.
 */
#include "platform/ui/brushobject.h"

#include "platform/ui/control.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"

#include <QSet>

namespace {
// The controls painting with resource brushes (UI thread only). Never destroyed, so brush
// objects and shapes that outlive the statics at exit still find it.
QSet<TControl*>& Users() {
  static auto* users = new QSet<TControl*>;
  return *users;
}

// Tests the object itself and then each parent, so a control inside a form that is being torn down
// counts as going too.
bool Going(const TFmxObject* o) {
  for (; o; o = o->Parent())
    if (o->ComponentState().Contains(csDestroying)) return true;
  return false;
}

// True only for a TBrushObject, which is what makes the static_casts after a successful call
// valid.
bool Named(const TComponent* c, const QString& name) {
  auto* b = dynamic_cast<const TBrushObject*>(c);
  return b && b->StyleName().compare(name, Qt::CaseInsensitive) == 0;
}

bool InStyleBook(const TFmxObject* o) {
  for (const TFmxObject* p = o->Parent(); p; p = p->Parent())
    if (dynamic_cast<const TStyleBook*>(p)) return true;
  return false;
}

// Searches depth first, testing a child before its descendants, so the first match in child order
// wins when names repeat. Below depth 256 the search gives up instead of recursing further.
const TBrushObject* FindInTree(const TFmxObject* root, const QString& name, int depth) {
  if (depth > 256) return nullptr;
  for (int i = 0; i < root->ChildrenCount(); ++i) {
    const TFmxObject* c = root->Children(i);
    if (dynamic_cast<const TStyleBook*>(c)) continue;  // a book counts only as the form's StyleBook
    if (Named(c, name)) return static_cast<const TBrushObject*>(c);
    if (const TBrushObject* found = FindInTree(c, name, depth + 1)) return found;
  }
  return nullptr;
}
}  // namespace

TBrushObject::TBrushObject(TComponent* AOwner) : TFmxObject(AOwner), FBrush(std::make_unique<TBrush>()) {
  FBrush->OnChanged = [] { BrushResourcesChanged(); };
}

TBrushObject::~TBrushObject() {
  // Detached first, so the brush cannot report through this handler while it is being freed.
  FBrush->OnChanged = nullptr;
  // Users resolve by name at each painting, so none keeps a pointer to this brush; the ones
  // still here repaint without it.
  BrushResourcesChanged();
}

void TBrushObject::SetStyleName(const QString& v) {
  if (v == FStyleName) return;
  FStyleName = v;
  BrushResourcesChanged();
}

void TBrushObject::ParentChanged() { BrushResourcesChanged(); }

const TBrush* FindBrushResource(const TFmxObject* user, const QString& name) {
  if (!user || name.isEmpty()) return nullptr;
  const TFmxObject* scope = user;
  const TForm* form = nullptr;
  // Ends with scope at the nearest form, or at the topmost parent when there is no form.
  for (const TFmxObject* o = user; o; o = o->Parent()) {
    scope = o;
    if ((form = dynamic_cast<const TForm*>(o))) break;
  }
  if (form)
    if (const auto* book = dynamic_cast<const TStyleBook*>(form->StyleBook()))
      if (const TBrushObject* b = book->FindBrushObject(name)) return b->Brush();
  if (const TBrushObject* b = FindInTree(scope, name, 0)) return b->Brush();
  // A brush object can be owned without being a child in the tree, so the owned components are
  // searched last.
  for (int i = 0; i < scope->ComponentCount(); ++i) {
    const TComponent* c = scope->Components(i);
    if (Named(c, name) && !InStyleBook(static_cast<const TBrushObject*>(c))) return static_cast<const TBrushObject*>(c)->Brush();
  }
  return nullptr;
}

void SetBrushResourceUser(TControl* control, bool uses) {
  if (uses)
    Users().insert(control);
  else
    Users().remove(control);
}

void BrushResourcesChanged() {
  // Works on a copy because a repaint may alter the set. Membership is tested before Going, so a
  // control that has unregistered meanwhile is never dereferenced.
  const QList<TControl*> users = Users().values();
  for (TControl* c : users)
    if (Users().contains(c) && !Going(c)) c->Repaint();
}

QV_CLASS(TBrushObject, TFmxObject)
  .Factory(ComponentFactory<TBrushObject>())
  .Constructor("Create", [](TComponent* AOwner) { return new TBrushObject(AOwner); }).Params({"AOwner"})
  .Property("StyleName", &TBrushObject::StyleName, &TBrushObject::SetStyleName).Published().Default("")
  .Property("Brush", &TBrushObject::Brush, &TBrushObject::SetBrush).Published()
QV_END_CLASS
