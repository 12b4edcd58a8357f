// Brush resources: a TBrushObject is a named brush (its StyleName) that shapes and forms with a
// Resource brush paint with ("Fill.Kind = Resource", "Fill.Resource = 'accent'"). It lives in a
// style book (as one of its children) or anywhere on the form. A Resource brush is resolved
// each time it paints, the form's StyleBook first, then the brush objects of the form itself;
// a name found nowhere paints nothing. Every change to a brush object (its brush, its name, its
// place, its end) repaints the controls painting with resource brushes.
#pragma once

#include "platform/ui/fmxobject.h"
#include "platform/ui/graphics/brush.h"

#include <memory>

class TControl;

class TBrushObject : public TFmxObject {
  QV_OBJECT(TBrushObject)
  explicit TBrushObject(TComponent* AOwner = nullptr);
  ~TBrushObject() override;

  // The resource name; the case does not matter.
  QString StyleName() const { return FStyleName; }
  void SetStyleName(const QString& v);
  // White and solid to start with.
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* v) { FBrush->Assign(v); }

protected:
  void ParentChanged() override;

private:
  QString FStyleName;
  std::unique_ptr<TBrush> FBrush;
};

// The brush the resource `name` names for `user` (a control, or a form for its own Fill): the
// brush object of that style name in the StyleBook of the form `user` is on, else one in the
// form's own tree or among the components it owns (those inside another style book excepted);
// null when there is none. Without a form, the top of `user`'s parent chain stands for it.
const TBrush* FindBrushResource(const TFmxObject* user, const QString& name);

// Marks `control` as painting with a resource brush (or no longer); a control so marked must
// unmark itself before it is destroyed.
void SetBrushResourceUser(TControl* control, bool uses);
// Repaints every marked control (a brush resource changed).
void BrushResourcesChanged();
