/*
 * Writes Basic syntax into a unit's source for the shared refactorer: routine skeletons, the form
 * directive and the uses clause. The base class does the searching and inserting, and the code
 * here supplies the texts and markers. Edits return early when there is no script.
 */
#include "languages/basic/refactor.h"

#include "engine/compiler/script_info.h"
#include "engine/compiler/script_unit.h"
#include "engine/vm/instruction.h"
#include "platform/rtl/exceptions.h"

namespace {

const TwsScriptRefactor::TArgStyle kBasicArgs{QStringLiteral("ByRef "), QStringLiteral(" AS "), QStringLiteral(", ")};

// A function F with a by-value a, a by-reference b and a String result gives "FUNCTION F(a, BYREF
// b) AS String". Without parameters the parentheses are left out too.
QString RoutineHeader(const TwsRoutineInfo& info) {
  QStringList params;
  for (int i = 0; i < info.Variables().Count(); ++i) {
    const TwsVariableInfo* v = info.Variables().GetItem(i);
    // The list also holds variables that are not parameters, such as the result; their argument
    // index is negative.
    if (!v || v->ArgIndex() < 0) continue;
    params.append((v->Modifier() == moVar ? QStringLiteral("BYREF ") : QString()) + v->VarName() +
                  (v->TypeDecl().isEmpty() ? QString() : QStringLiteral(" AS ") + v->TypeDecl()));
  }
  const QString list = params.isEmpty() ? QString() : QStringLiteral("(%1)").arg(params.join(QStringLiteral(", ")));
  if (info.IsFunction())
    return QStringLiteral("FUNCTION %1%2%3")
        .arg(info.Name(), list, info.ResultTypeDecl().isEmpty() ? QString() : QStringLiteral(" AS ") + info.ResultTypeDecl());
  return QStringLiteral("SUB %1%2").arg(info.Name(), list);
}

}  // namespace

QString TwsBasicRefactor::DoBuildMethodArgs(const TwsMethod& meth) { return MethodArgList(meth, kBasicArgs); }

QString TwsBasicRefactor::DoBuildRoutineArgs(const TwsRoutineInfo& info) { return RoutineArgList(info, kBasicArgs); }

QString TwsBasicRefactor::BuildMethodHeader(const TwsMethod&) {
  throw EAbstractError(QStringLiteral("Abstract Error"));
}

QString TwsBasicRefactor::BuildPropertyDeclaration(const TwsProperty&) {
  throw EAbstractError(QStringLiteral("Abstract Error"));
}

void TwsBasicRefactor::UpdateFormHeader(const QString& formClass, const QString& fileName) {
  TwsRefactorScope scope(*this);
  if (!FScript) return;
  QString text = SourceText();
  const QString directive = QStringLiteral("#FORM %1, %2").arg(formClass, fileName);
  const int p = FindText(QStringLiteral("#FORM"), 1);
  if (p > 0) {
    // Through the carriage return that ends the line; its line feed stays and still breaks it.
    const qsizetype cr = text.indexOf(u'\r', p - 1);
    // FindText counts from 1 and QString from 0, hence p - 1. A directive on an unterminated last
    // line is removed to the end of the text.
    text.remove(p - 1, cr < 0 ? text.size() - (p - 1) : cr - (p - 1) + 1);
    text.insert(p - 1, directive);
  } else {
    text = directive + QStringLiteral("\r\n") + text;
  }
  // Pairs are reduced to a bare line feed first, because expanding directly would turn CR LF into
  // CR CR LF. This also restores the carriage return removed above.
  AssignSourceText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n")));
}

int TwsBasicRefactor::DeclareRoutine(const TwsRoutineInfo& info) {
  TwsRefactorScope scope(*this);
  if (!FScript) return 0;
  PrepareUnit();
  const QString close = info.IsFunction() ? QStringLiteral("END FUNCTION") : QStringLiteral("END SUB");
  // The header's line, 1-based.
  return FindOrInsertRoutine(info, {RoutineHeader(info), QString(), close, QString()}) + 1;
}

// A unit without directive and without uses clause gets the clause as its first lines (asked
// to add a unit, the edit must not silently do nothing).
void TwsBasicRefactor::AddUsedUnit(const QString& unitName) {
  AddToUsesClause(unitName, {false, QStringLiteral("#FORM"), QStringLiteral("#CLASS"), QString()});
}
