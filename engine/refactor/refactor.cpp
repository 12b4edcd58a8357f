/*
 * Holds the source editing that the languages' refactorers share, working on the text and the
 * compiled positions of one unit. An edit copies the unit's source, changes the copy and stores it
 * back in one call, so the unit holds either the old or the new text. Positions of used units and
 * instructions come from compiling, so PrepareUnit runs before they are asked for and before the
 * text changes. Source positions count from 1, while rows, columns and Qt offsets count from 0,
 * hence the conversions by one.
 */
#include "engine/refactor/refactor.h"

#include "engine/compiler/script_info.h"
#include "engine/compiler/script_unit.h"
#include "engine/registry/members.h"
#include "engine/vm/instruction.h"
#include "platform/rtl/exceptions.h"

#include <QRegularExpression>
#include <algorithm>

TwsScriptRefactor::TwsScriptRefactor(TwsScript* script) : FScript(script) {}

QString TwsScriptRefactor::DoBuildMethodArgs(const TwsMethod&) { return QString(); }
QString TwsScriptRefactor::DoBuildRoutineArgs(const TwsRoutineInfo&) { return QString(); }

QString TwsScriptRefactor::DoBuildPropertyArgs(const TwsProperty& prop) {
  const int n = prop.IndexCount();
  if (n <= 0) return QString();
  if (n == 1) return QStringLiteral("Index");
  QStringList names;
  for (int i = 0; i < n; ++i) names.append(QStringLiteral("Index%1").arg(i));
  return names.join(u';');
}

QString TwsScriptRefactor::DoBuildDeclaration() { return QString(); }

bool TwsScriptRefactor::IsIdentChar(QChar c) const {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'_';
}

void TwsScriptRefactor::UpdateFormHeader(const QString&, const QString&) {}
int TwsScriptRefactor::DeclareRoutine(const TwsRoutineInfo&) { return 0; }
void TwsScriptRefactor::AddUsedUnit(const QString&) {}

int TwsScriptRefactor::DeclareRoutine(const QString& procName) {
  TwsRoutineInfo info(nullptr);
  info.SetName(procName);
  return DeclareRoutine(info);
}

// A count and not a flag, so that brackets nest: the inner EndRefactor takes 2 back to 1 and the
// outer one ends the state.
void TwsScriptRefactor::BeginRefactor() {
  if (FScript) FScript->SetRefactoring(FScript->Refactoring() + 1);
}

void TwsScriptRefactor::EndRefactor() {
  if (FScript) FScript->SetRefactoring(FScript->Refactoring() - 1);
}

QStringList TwsScriptRefactor::SourceCode() const { return FScript ? FScript->SourceCode() : QStringList(); }

const QString& TwsScriptRefactor::UpcaseSource() {
  // A copy kept across edits would give positions in a text that is no longer there.
  const QString text = SourceText();
  // Edits made directly on the unit set no flag here, so the whole text is compared. The flag
  // covers the first call.
  if (FDirtySource || text != FUpcaseOf) {
    FUpcaseOf = text;
    FUpcaseSource = text.toUpper();
    FDirtySource = false;
  }
  return FUpcaseSource;
}

int TwsScriptRefactor::FindText(const QString& text, int start) {
  const QString& source = UpcaseSource();
  // A source of 19 characters and a text of 4 give 16 as the last start; 17 returns 0 without a
  // search. For an absent text the + 1 below turns indexOf's -1 into 0.
  if (start < 1 || start > source.size() - text.size() + 1) return 0;
  return int(source.indexOf(text, start - 1)) + 1;
}

// Needs a unit, since FScript is used unchecked. The expansion stands after the try, so that it
// also runs when compiling threw.
void TwsScriptRefactor::PrepareUnit() {
  try {
    if (!FScript->SilentCompiled()) FScript->SilentCompile();
  } catch (const Exception&) {
  }
  if (!FScript->ExpandedDebugInfo()) FScript->ExpandDebugInfo(false);
}

QStringList TwsScriptRefactor::NewUsedNames(const QString& list, bool blanksSeparate) const {
  static const QRegularExpression commas(QStringLiteral("\\s*,\\s*"));
  static const QRegularExpression commasOrBlanks(QStringLiteral("[,\\s]+"));
  QStringList kept;
  // With commas alone, "A, a,B" gives A and B, since names compare without case. The split takes
  // blanks around commas but not at the two ends of the list, hence the trim.
  for (const QString& raw : list.split(blanksSeparate ? commasOrBlanks : commas, Qt::SkipEmptyParts)) {
    const QString name = raw.trimmed();
    if (name.isEmpty() || (FScript && FScript->UsedUnits().FindByName(name))) continue;
    if (std::any_of(kept.begin(), kept.end(), [&](const QString& k) { return k.compare(name, Qt::CaseInsensitive) == 0; }))
      continue;
    kept.append(name);
  }
  return kept;
}

int TwsScriptRefactor::EndOfUsesClauses() const {
  int p = 0;
  for (int i = 0; FScript && i < FScript->UsedUnits().Count(); ++i) {
    const TwsUsedUnit* u = FScript->UsedUnits().GetItem(i);
    if (u->DeclSourcePos() < 1) continue;
    // In "uses A, Forms;" the name Forms starts at 9 and has 5 letters, giving 14, the place of
    // the semicolon. With several clauses the maximum picks the last one.
    p = std::max(p, u->DeclSourcePos() + int(u->UnitName().size()));
  }
  return p;
}

QString TwsScriptRefactor::WrapNames(const QStringList& names, int startColumn) {
  constexpr int kWrapColumn = 60;
  QString result;
  int counter = startColumn;
  for (const QString& name : names) {
    QString piece;
    // From column 50, Graphics (8) ends at 58 and stays; Math (4) would reach 62, so it opens a
    // new line and the count restarts at 6. The separator is added before the break, so it ends
    // the old line.
    if (counter + name.size() > kWrapColumn) {
      piece = QStringLiteral("\r\n  ") + name;
      counter = 2 + int(name.size());
    } else {
      piece = name;
      counter += int(name.size());
    }
    if (!result.isEmpty()) {
      result += QStringLiteral(", ");
      counter += 1;
    }
    result += piece;
  }
  return result;
}

int TwsScriptRefactor::InsertBlock(QStringList& lines, int line, int col, const QStringList& block) {
  // A line of -1, the caller's sign for no known position, becomes 0 and puts the block at the
  // top; a line past the end appends it.
  int l = std::clamp(line, 0, int(lines.size()));
  if (l < lines.size() && col > 1) {
    const QString head = lines[l].left(col - 1);
    const QString tail = lines[l].mid(col - 1);
    if (!head.trimmed().isEmpty()) {
      lines[l] = head;
      lines.insert(l + 1, tail);
      ++l;
    }
  }
  if (l > 0 && !lines[l - 1].trimmed().isEmpty()) {
    lines.insert(l, QString());
    ++l;
  }
  for (int i = 0; i < block.size(); ++i) lines.insert(l + i, block[i]);
  return l;
}

namespace {

QString ArgText(const TwsScriptRefactor::TArgStyle& style, bool byRef, QString name, const QString& type,
                const QString& defaultText, int index) {
  if (name.isEmpty()) name = QStringLiteral("Param%1").arg(index);
  QString text = (byRef ? style.ByRefPrefix : QString()) + name;
  if (!type.isEmpty()) text += style.TypeSeparator + type;
  if (!defaultText.isEmpty()) text += QStringLiteral(" = ") + defaultText;
  return text;
}

}  // namespace

QString TwsScriptRefactor::MethodArgList(const TwsMethod& meth, const TArgStyle& style) {
  QStringList args;
  for (int i = 0; i < meth.ArgCount(); ++i) {
    // Definitions can be fewer than arguments; the rest are still listed, as Param<i> without a
    // type, so the number of parameters stays right.
    const TwsDataDef* def = i < meth.ArgDefs().Count() ? &meth.ArgDefs().GetItem(i) : nullptr;
    args.append(ArgText(style, meth.IsByRefArg(quint8(i)), def ? def->Name() : QString(),
                        def ? def->DataTypeName() : QString(), def ? def->DefaultValueText() : QString(), i));
  }
  return args.join(style.Joiner);
}

QString TwsScriptRefactor::RoutineArgList(const TwsRoutineInfo& info, const TArgStyle& style) {
  QStringList args;
  for (int i = 0; i < info.ArgCount(); ++i) {
    const TwsVariableInfo* v = info.Variables().GetItem(i);
    args.append(ArgText(style, info.IsByRefArg(i), v ? v->VarName() : QString(), v ? v->TypeDecl() : QString(),
                        QString(), i));
  }
  return args.join(style.Joiner);
}

QString TwsScriptRefactor::SourceText() const { return SourceCode().join(QStringLiteral("\r\n")); }

void TwsScriptRefactor::AssignSourceText(const QString& text) {
  if (FScript) FScript->SetSourceCode(text.split(QStringLiteral("\r\n")));
}

int TwsScriptRefactor::FindOrInsertRoutine(const TwsRoutineInfo& info, const QStringList& block) {
  // Rows and columns of instructions are 0-based.
  if (const TwsRoutineInfo* existing = FScript->ScriptInfo().RoutineByName(info.Name());
      existing && existing->DeclarationInstruction())
    return InstructionRow(existing->DeclarationInstruction());
  // Without a main routine or its instruction both positions are -1, and the block goes to the top
  // of the source.
  const TwsRoutineInfo* main = FScript->ScriptInfo().MainRoutine();
  const TSimplifiedCode* at = main ? main->DeclarationInstruction() : nullptr;
  QStringList lines = FScript->SourceCode();
  const int line = InsertBlock(lines, at ? InstructionRow(at) : -1, at ? InstructionCol(at) : -1, block);
  FScript->SetSourceCode(lines);
  return line;
}

void TwsScriptRefactor::AddToUsesClause(const QString& unitName, const TUsesStyle& style) {
  // Stands before the null check because the counter calls ignore a missing unit. It is released
  // after the text is assigned, on an early return and on an exception.
  TwsRefactorScope scope(*this);
  if (!FScript) return;
  PrepareUnit();
  const QStringList kept = NewUsedNames(unitName, style.BlanksSeparate);
  if (kept.isEmpty()) return;
  QString text = SourceText();
  if (const int p = EndOfUsesClauses(); p > 0) {
    int row = 0, col = 0;
    SourcePosToRowCol(FScript->SourceCode(), p - 1, row, col);
    // For "uses A;" p is 7, so ", B" goes in at offset 6 and gives "uses A, B;".
    text.insert(std::min<qsizetype>(p - 1, text.size()), QStringLiteral(", ") + WrapNames(kept, col));
  } else {
    const int d = std::max(FindText(style.FormMarker, 1), FindText(style.ClassMarker, 1));
    qsizetype at = 0;
    if (d > 0) {
      // The start of the line after the directive, or the end of the text when it is the last.
      const qsizetype cr = text.indexOf(u'\r', d - 1);
      at = cr < 0 ? text.size() : std::min<qsizetype>(cr + 2, text.size());
    }
    // When the clause is not at the start, the leading break ends a directive line that had no
    // break of its own, or else leaves an empty line before the clause.
    text.insert(at, (at > 0 ? QStringLiteral("\r\n") : QString()) + QStringLiteral("uses\r\n  ") + WrapNames(kept, 4) +
                        style.Terminator + QStringLiteral("\r\n"));
  }
  AssignSourceText(text);
}
