// Fuzz target: any bytes as unit texts through the runtime's pure text rules - the rewrites,
// the two strippers, the validator, uses completion, ordering and the line map. The strippers
// must keep the length and every line feed; the line map must round-trip.
#include "runtime/core/error_translator.h"
#include "runtime/core/line_map.h"
#include "runtime/core/script_validator.h"
#include "runtime/core/source_rewrites.h"
#include "runtime/core/unit_ordering.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckStripped(const QString& source, const QString& stripped) {
  Check(stripped.size() == source.size());
  for (qsizetype i = 0; i < source.size(); ++i)
    Check((source[i] == u'\n') == (stripped[i] == u'\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  CheckStripped(text, TQvScriptValidator::StripStringsAndComments(text));
  CheckStripped(text, TQvScriptValidator::StripBasicStringsAndComments(text));

  const QString normal = Qv::NormalizeScriptSource(text);
  (void)Qv::RedactStackContent(text);
  (void)Qv::ExtractDfmEvents(text, QStringLiteral("Unit1"));
  (void)Qv::AdjustErrorLine(text, text);
  (void)Qv::ApplyClassDirectives(normal);
  TQvLineMap formMap;
  (void)Qv::ApplyFormDirective(normal, QStringLiteral("TForm1"), QStringLiteral("Unit1"), formMap);
  (void)Qv::TranslateEngineMessage(text);
  (void)Qv::TranslateCompileError(QStringLiteral("U"), text, text);

  // Three units cut from the input, the middle one a form unit.
  const qsizetype third = text.size() / 3;
  TQvProject project;
  project.Units = {{QStringLiteral("Main"), text.left(third), QString()},
                   {QStringLiteral("Lib"), text.mid(third, third), text.mid(third)},
                   {QStringLiteral("Form1"), text.mid(2 * third), QStringLiteral("object Form1: TForm1\r\nend")}};
  TQvScriptValidator::BuildKnownIdentifiers(QStringList{QStringLiteral("Caption"), QStringLiteral("Show")});
  for (const TQvScriptUnit& u : project.Units) TQvScriptValidator::RegisterUserDeclaredNames(u.UnitName, u.SourceCode);
  const QVector<TQvScriptUnit> ordered = Qv::OrderProjectUnits(project);
  Check(ordered.size() == project.Units.size());
  for (const TQvScriptUnit& u : ordered) {
    TQvLineMap map;
    const QString withUses = Qv::InsertMissingUses(u.SourceCode, u.UnitName, project, &map);
    Check(withUses.count(u'\n') == u.SourceCode.count(u'\n') + map.InsertedCount());
    QStringList unknown;
    TQvScriptValidator::FindUnknownMembers(u.UnitName, withUses, unknown, [&map](int l) { return map.ToStored(l); });
    for (const QString& e : unknown) Check(Qv::LineFromValidatorMessage(e) >= 1);
  }

  // A line map built from the first bytes round-trips on every stored line.
  TQvLineMap map;
  for (size_t i = 0; i < size && i < 8; ++i)
    if (data[i] & 1) map.InsertAtTop();
  for (int stored = 1; stored < 64; ++stored) {
    const int engine = map.ToEngine(stored);
    Check(!map.IsInserted(engine));
    Check(map.ToStored(engine) == stored);
  }
  (void)Qv::MapSourcePosition(text, map);
  return 0;
}
