/*
 * Gathers the edits afresh from the control tree on each request and offers them the focus in turn
 * until one accepts, so edits shown, hidden or disabled since the last call are taken into account
 * without a cached list.
 */
#include "components/pro/edit_focus_traversal.h"

#include "platform/ui/edits.h"

namespace {

bool CanTakeFocus(const TControl* c) { return c && c->CanFocus() && c->Visible() && c->AbsoluteEnabled(); }

bool TakeFocus(TControl* c) {
  if (!CanTakeFocus(c)) return false;
  c->SetFocus();
  return true;
}

}  // namespace

void CollectEdits(TControl* control, QList<TEdit*>& list) {
  if (!control) return;
  for (int i = 0; i < control->ChildrenCount(); ++i) {
    auto* child = dynamic_cast<TControl*>(control->Children(i));
    if (!child) continue;
    if (auto* e = dynamic_cast<TEdit*>(child); e && e->Visible() && e->Enabled()) list.append(e);
    CollectEdits(child, list);
  }
}

bool FocusFirstEdit(TControl* control) {
  if (!control) return false;
  if (!dynamic_cast<TEdit*>(control)) {
    QList<TEdit*> edits;
    CollectEdits(control, edits);
    for (TEdit* e : edits)
      if (TakeFocus(e)) return true;
  }
  return TakeFocus(control);
}

bool FocusNextEdit(TEdit* edit, bool backward) {
  if (!edit) return false;
  TFmxObject* root = edit;
  while (root->Parent()) root = root->Parent();
  auto* rootControl = dynamic_cast<TControl*>(root);
  QList<TEdit*> edits;
  CollectEdits(rootControl, edits);
  const qsizetype count = edits.size();
  const qsizetype at = edits.indexOf(edit);
  if (count < 2 || at < 0) return false;
  const qsizetype step = backward ? -1 : 1;
  qsizetype i = at;
  // Adding count keeps the left side of % from going negative: stepping back from 0 among 3 edits
  // gives (0 - 1 + 3) % 3 = 2. Stopping after count - 1 tries leaves out the starting edit.
  for (qsizetype tried = 0; tried < count - 1; ++tried) {
    i = (i + step + count) % count;
    if (TakeFocus(edits[i])) return true;
  }
  return false;
}
