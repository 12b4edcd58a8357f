// The reserved words of Basic and the accept check of the <id> rule.
#pragma once

#include <QString>
#include <QStringList>

class TNoTerminalNode;

// The 40 reserved words, lower case, in their fixed order.
const QStringList& BasicReservedWords();
// True for a reserved word, any case.
bool IsBasicReservedWord(const QString& text);
// Accept check of <id>: any identifier that is not reserved; a reserved word only as a member
// name after a dot (the node's parent and grandparent are nodes of the same rule, as in a
// chain of <call>, <data_val> or <data_ref>), so "obj.Next" names a member.
bool BasicAcceptId(TNoTerminalNode* node);
