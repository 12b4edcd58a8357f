// Small helpers the code generation of the script languages uses to look at syntax-tree nodes.
#pragma once

#include "engine/compiler/syntax_tree.h"

#include <QString>

namespace wyxcg {

inline int RuleOf(const TNoTerminalNode* n) { return n ? n->NoTerminalIndex() : -1; }
inline int ChildCount(const TNoTerminalNode* n) { return n ? n->Nodes().Count() : 0; }
inline TNoTerminalNode* Child(const TNoTerminalNode* n, int i) { return n ? n->Nodes().GetItem(i) : nullptr; }
inline TNoTerminalNode* LastChild(const TNoTerminalNode* n) { return Child(n, ChildCount(n) - 1); }
inline QString Text(const TNoTerminalNode* n) { return n ? n->StrToken().trimmed() : QString(); }
inline bool HasChildRule(const TNoTerminalNode* n, int rule) { return n && n->Nodes().IndexOf(rule) >= 0; }
inline int CountChildren(const TNoTerminalNode* n, int rule) {
  int c = 0;
  for (int i = 0; i < ChildCount(n); ++i) c += RuleOf(Child(n, i)) == rule;
  return c;
}
// Position of the node among its parent's children; -1 at the root.
inline int IndexInParent(const TNoTerminalNode* n) {
  const TNoTerminalNode* p = n ? n->ParentNode() : nullptr;
  for (int i = 0; i < ChildCount(p); ++i)
    if (Child(p, i) == n) return i;
  return -1;
}
// Number of nodes of that rule in the subtree, the node itself included.
inline int CountInTree(const TNoTerminalNode* n, int rule) {
  if (!n) return 0;
  int c = RuleOf(n) == rule;
  for (int i = 0; i < ChildCount(n); ++i) c += CountInTree(Child(n, i), rule);
  return c;
}

}  // namespace wyxcg
