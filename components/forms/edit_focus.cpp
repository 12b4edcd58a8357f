/*
 * Gathers a tree's edits into a flat list, then walks that list for one that can take the focus.
 * The list tests each edit's own flags; CanFocusNow decides at the moment of focusing.
 */
#include "components/forms/edit_focus.h"

#include "platform/ui/edits.h"

namespace QvEditFocusTraversal {

namespace {
void Collect(TFmxObject* parent, QList<TEdit*>& list) {
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    TFmxObject* child = parent->Children(i);
    if (auto* e = dynamic_cast<TEdit*>(child); e && e->Visible() && e->Enabled()) list << e;
    Collect(child, list);
  }
}
}  // namespace

void CollectEdits(TControl* control, QList<TEdit*>& list) {
  if (control) Collect(control, list);
}

bool FocusFirstEdit(TControl* control) {
  if (!control) return false;
  if (!dynamic_cast<TEdit*>(control)) {
    QList<TEdit*> edits;
    CollectEdits(control, edits);
    for (TEdit* e : edits)
      if (e->CanFocusNow()) {
        e->SetFocus();
        return true;
      }
  }
  if (!control->CanFocusNow()) return false;
  control->SetFocus();
  return true;
}

bool FocusNextEdit(TEdit* edit, bool backward) {
  if (!edit) return false;
  TFmxObject* root = edit;
  while (root->Parent()) root = root->Parent();
  QList<TEdit*> edits;
  Collect(root, edits);
  const qsizetype count = edits.size();
  const qsizetype at = edits.indexOf(edit);
  // The starting edit is missing from the list when it is itself hidden or disabled.
  if (count < 2 || at < 0) return false;
  const qsizetype step = backward ? -1 : 1;
  qsizetype i = at;
  for (qsizetype tries = 0; tries < count - 1; ++tries) {
    // Adding count keeps the index from going negative: backward from 0 of 3 gives 2. The count -
    // 1 tries never return to the starting edit.
    i = (i + step + count) % count;
    if (edits[i]->CanFocusNow()) {
      edits[i]->SetFocus();
      return true;
    }
  }
  return false;
}

}  // namespace QvEditFocusTraversal
