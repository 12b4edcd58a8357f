#pragma once
// Tab and Shift+Tab between the text edits of a whole form: visible, enabled edits in tree
// order, wrapping round at both ends.

#include <QList>

class TControl;
class TEdit;

namespace QvEditFocusTraversal {

// Appends the edits under `control` whose own Visible and Enabled are set, depth first in
// child order (the visit goes into hidden children too).
void CollectEdits(TControl* control, QList<TEdit*>& list);
// Focuses the first edit under `control` that can take the focus, else `control` itself.
bool FocusFirstEdit(TControl* control);
// Focuses the next (or previous) edit of the edit's form that can take the focus.
bool FocusNextEdit(TEdit* edit, bool backward);

}  // namespace QvEditFocusTraversal
