// Writes components as form text through the reflection layer.
//
// Per object: published, stored properties whose value differs from the default, in
// declaration order (nested persistent objects as "Prop.Sub = ..." lines, collections as
// "< item ... end >" (with the items' kept unknown properties last), references to other components by name, events by the name
// `OnFindMethodName` gives), then the properties a reader kept as unknown, then the
// children. Without a declared default: ordinals and sets are always written, floats when
// not 0, strings when not empty, events when assigned, variants when not empty.
//
// Children: `OnGetChildren` when set; otherwise the root's owned components (sub-components
// excluded) nested one level below it. Object blocks a reader kept because their class was
// unknown follow the other children of their parent.
#pragma once

#include "platform/component/component.h"
#include "platform/objtext/objtree.h"
#include "platform/objtext/unknownstore.h"

#include <functional>

class TObjTextWriter {
public:
  // The routine name of an event value; an empty result leaves the event out.
  std::function<QString(TComponent* root, const TMethod& method)> OnFindMethodName;
  // The components written inside `parent`'s object block, in order.
  std::function<QList<TComponent*>(TComponent* parent, TComponent* root)> OnGetChildren;
  // Unknown properties kept by a reader, written back after the known ones.
  TObjUnknownStore* UnknownStore = nullptr;
  QString LineBreak = QStringLiteral("\r\n");

  TObjNode ComponentToNode(TComponent* root);
  QString WriteComponent(TComponent* root);
  // The property lines of one persistent object (no header), for editors.
  std::vector<TObjProperty> ObjectProperties(TObject* obj, TComponent* root);
};
