#pragma once
// Keyboard focus between the text edits of a form: Tab and Shift+Tab cycle through the
// visible, enabled edits of the whole form in tree order, wrapping around at both ends.

#include <QList>

class TControl;
class TEdit;

// Appends the edits under `AControl`, depth first in child order; an edit counts when it is
// itself visible and enabled (its ancestors are not asked), and every child is descended into.
void CollectEdits(TControl* AControl, QList<TEdit*>& AList);
// Focuses the first focusable edit under `AControl`, else `AControl` itself when it can take
// the focus; false when nothing took it.
bool FocusFirstEdit(TControl* AControl);
// Focuses the next (or previous) focusable edit of `AEdit`'s form, wrapping around; false when
// there is no other edit that can take the focus.
bool FocusNextEdit(TEdit* AEdit, bool ABackward);
