/*
 * Produces WyxPascal declarations as text and edits a unit's source with them. The header builders
 * only return strings, while the form directive, new routines and used units go into the script's
 * source. UpdateFormHeader and DeclareRoutine open a refactor scope and then stop if there is no
 * script. DeclareRoutine takes its keyword and block words from virtual methods, so a derived
 * refactorer can change the wording and keep the layout.
 */
#include "languages/wyxpascal/refactor.h"

#include "engine/compiler/script_info.h"
#include "engine/compiler/script_unit.h"
#include "engine/registry/members.h"
#include "engine/vm/instruction.h"

#include <algorithm>

namespace {

const TwsScriptRefactor::TArgStyle kPascalArgs{QStringLiteral("var "), QStringLiteral(": "), QStringLiteral("; ")};

}  // namespace

QString TwsWyxPascalRefactor::DoBuildMethodArgs(const TwsMethod& meth) { return MethodArgList(meth, kPascalArgs); }

QString TwsWyxPascalRefactor::DoBuildRoutineArgs(const TwsRoutineInfo& info) { return RoutineArgList(info, kPascalArgs); }

QString TwsWyxPascalRefactor::BuildMethodHeader(const TwsMethod& meth) {
  QString args = DoBuildMethodArgs(meth);
  // Parentheses are added only around a non-empty list, so a method without arguments reads
  // "procedure Clear".
  if (!args.isEmpty()) args = QStringLiteral("(%1)").arg(args);
  return (meth.ResultDataType() != tkNone ? QStringLiteral("function %1%2") : QStringLiteral("procedure %1%2"))
      .arg(meth.Name(), args);
}

QString TwsWyxPascalRefactor::BuildPropertyDeclaration(const TwsProperty& prop) {
  QString indexes = DoBuildPropertyArgs(prop);
  if (!indexes.isEmpty()) indexes = QStringLiteral("[%1]").arg(indexes);
  return QStringLiteral("property %1%2").arg(prop.Name(), indexes);
}

void TwsWyxPascalRefactor::UpdateFormHeader(const QString& formClass, const QString& fileName) {
  TwsRefactorScope scope(*this);
  if (!FScript) return;
  QString text = SourceText();
  const QString directive = QStringLiteral("{$FORM %1, %2}").arg(formClass, fileName);
  const int p = FindText(QStringLiteral("{$FORM"), 1);
  if (p > 0) {
    // FindText counts from 1 and QString from 0, hence p - 1. In "//{$FORM A, a.dfm}" p is 3 and
    // the brace is at index 17, so 17 - 2 + 1 = 16 characters are replaced and the slashes stay.
    const qsizetype close = text.indexOf(u'}', p - 1);
    text.remove(p - 1, close < 0 ? text.size() - (p - 1) : close - (p - 1) + 1);
    text.insert(p - 1, directive);
  } else {
    // Written inside a line comment, where the directive reader looks for it.
    text = QStringLiteral("//") + directive + QStringLiteral("\r\n") + text;
  }
  AssignSourceText(text);
}

QString TwsWyxPascalRefactor::RoutineHeader(const TwsRoutineInfo& info) const {
  struct Group {
    QStringList Names;
    QString Type;
    bool ByRef;
  };
  std::vector<Group> groups;
  for (int i = 0; i < info.Variables().Count(); ++i) {
    const TwsVariableInfo* v = info.Variables().GetItem(i);
    // A negative ArgIndex marks a variable that is not a parameter.
    if (!v || v->ArgIndex() < 0) continue;
    const bool byRef = v->Modifier() == moVar;
    // Only neighbours are merged, which keeps the parameter order. With a: Integer, b: integer and
    // a var c: Integer, the result is "(a, b: Integer; var c: Integer)".
    if (!groups.empty() && groups.back().ByRef == byRef &&
        groups.back().Type.compare(v->TypeDecl(), Qt::CaseInsensitive) == 0)
      groups.back().Names.append(v->VarName());
    else
      groups.push_back({{v->VarName()}, v->TypeDecl(), byRef});
  }
  QStringList parts;
  for (const Group& g : groups)
    parts.append((g.ByRef ? QStringLiteral("var ") : QString()) + g.Names.join(QStringLiteral(", ")) +
                 (g.Type.isEmpty() ? QString() : QStringLiteral(": ") + g.Type));
  const QString params = parts.isEmpty() ? QString() : QStringLiteral("(%1)").arg(parts.join(QStringLiteral("; ")));
  if (info.IsFunction())
    return QStringLiteral("function %1%2%3;")
        .arg(info.Name(), params,
             info.ResultTypeDecl().isEmpty() ? QString() : QStringLiteral(": ") + info.ResultTypeDecl());
  // Only this branch uses the replaceable keyword; a function is headed "function" in derived
  // refactorers too.
  return QStringLiteral("%1 %2%3;").arg(ProcedureKeyword(), info.Name(), params);
}

int TwsWyxPascalRefactor::DeclareRoutine(const TwsRoutineInfo& info) {
  TwsRefactorScope scope(*this);
  if (!FScript) return 0;
  PrepareUnit();
  // The empty line of the body: below the line after the header.
  return FindOrInsertRoutine(info, {RoutineHeader(info), BlockOpen(), QString(), BlockClose(), QString()}) + 2;
}

void TwsWyxPascalRefactor::AddUsedUnit(const QString& unitName) {
  AddToUsesClause(unitName, {true, QStringLiteral("{$FORM"), QStringLiteral("{$CLASS"), QStringLiteral(";")});
}
