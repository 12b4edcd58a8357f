/*
 * Turns a parse tree into indented text with a depth-first walk that appends to one shared string,
 * parents before their children and siblings in order; a null root gives an empty string.
 */
#include "engine/compiler/syntax_tree_dump.h"

#include "engine/compiler/syntax_tree.h"
#include "platform/rtl/strutils.h"

namespace {

void DumpNode(const TNoTerminalNode* node, int level, QString& out) {
  const TNoTerminal* rule = node->NoTerminal();
  out += QString(level * 2, u' ');
  out += rule ? rule->IdS() : QStringLiteral("?%1").arg(node->NoTerminalIndex());
  out += QStringLiteral(" %1-%2").arg(node->InputInitialPos()).arg(node->InputFinalPos());
  if (node->Nodes().Count() == 0) {
    QString text = Trim(node->StrToken());
    // Line breaks inside the token are escaped because each node must stay on one line.
    text.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
    out += QStringLiteral(" \"%1\"").arg(text);
  }
  out += u'\n';
  for (int i = 0; i < node->Nodes().Count(); ++i) DumpNode(node->Nodes().GetItem(i), level + 1, out);
}

}  // namespace

QString DumpSyntaxTree(const TNoTerminalNode* root) {
  QString out;
  if (root) DumpNode(root, 0, out);
  return out;
}
