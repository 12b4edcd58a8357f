// A readable text form of a syntax tree, for tests and for looking at what a grammar built.
#pragma once

#include <QString>

class TNoTerminalNode;

// One line per node, indented two blanks per level: the rule name and the node's first and
// last position; a node without children also shows its text (comments cut, trimmed).
QString DumpSyntaxTree(const TNoTerminalNode* root);
