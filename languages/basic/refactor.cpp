#include "languages/basic/refactor.h"

#include "engine/compiler/script_info.h"
#include "engine/compiler/script_unit.h"
#include "engine/vm/instruction.h"
#include "platform/rtl/exceptions.h"

namespace {

const TwsScriptRefactor::TArgStyle kBasicArgs{QStringLiteral("ByRef "), QStringLiteral(" AS "), QStringLiteral(", ")};

QString RoutineHeader(const TwsRoutineInfo& info) {
  QStringList params;
  for (int i = 0; i < info.Variables().Count(); ++i) {
    const TwsVariableInfo* v = info.Variables().GetItem(i);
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
    text.remove(p - 1, cr < 0 ? text.size() - (p - 1) : cr - (p - 1) + 1);
    text.insert(p - 1, directive);
  } else {
    text = directive + QStringLiteral("\r\n") + text;
  }
  AssignSourceText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n")));
}

int TwsBasicRefactor::DeclareRoutine(const TwsRoutineInfo& info) {
  TwsRefactorScope scope(*this);
  if (!FScript) return 0;
  PrepareUnit();
  int l = 0;
  if (const TwsRoutineInfo* existing = FScript->ScriptInfo().RoutineByName(info.Name());
      existing && existing->DeclarationInstruction()) {
    l = InstructionRow(existing->DeclarationInstruction());  // 0-based
  } else {
    const TwsRoutineInfo* main = FScript->ScriptInfo().MainRoutine();
    const TSimplifiedCode* at = main ? main->DeclarationInstruction() : nullptr;
    QStringList lines = FScript->SourceCode();
    const QString close = info.IsFunction() ? QStringLiteral("END FUNCTION") : QStringLiteral("END SUB");
    l = InsertBlock(lines, at ? InstructionRow(at) : -1, at ? InstructionCol(at) : -1,
                    {RoutineHeader(info), QString(), close, QString()});
    FScript->SetSourceCode(lines);
  }
  return l + 1;
}

void TwsBasicRefactor::AddUsedUnit(const QString& unitName) {
  TwsRefactorScope scope(*this);
  if (!FScript) return;
  PrepareUnit();
  const QStringList kept = NewUsedNames(unitName, false);
  if (kept.isEmpty()) return;
  QString text = SourceText();
  int p = EndOfUsesClauses();
  if (p > 0) {
    int row = 0, col = 0;
    SourcePosToRowCol(FScript->SourceCode(), p - 1, row, col);
    text.insert(std::min<qsizetype>(p - 1, text.size()), QStringLiteral(", ") + WrapNames(kept, col));
  } else {
    p = std::max(FindText(QStringLiteral("#FORM"), 1), FindText(QStringLiteral("#CLASS"), 1));
    if (p > 0) {
      const qsizetype cr = text.indexOf(u'\r', p - 1);
      const qsizetype at = cr < 0 ? text.size() : std::min<qsizetype>(cr + 2, text.size());
      text.insert(at, QStringLiteral("\r\nuses\r\n  ") + WrapNames(kept, 4) + QStringLiteral("\r\n"));
    } else {
      // A unit without directive gets the clause as its first lines (asked to add a unit, the
      // edit must not silently do nothing).
      text.prepend(QStringLiteral("uses\r\n  ") + WrapNames(kept, 4) + QStringLiteral("\r\n"));
    }
  }
  AssignSourceText(text);
}
