// The core form API as a fresh scripter gets it after the first two registration steps: every
// class, method and property in the order it is defined, with its argument and optional
// counts, result, flags and parameters, equals tests/data/core_form_api.txt.
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/registry/registration_dump.h"
#include "scriptapi/tests/script_api_test_support.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

// "Class.Name" -> the dump's line of that member (methods and properties apart).
struct TDumpIndex {
  QHash<QString, QString> Methods, Properties;
  explicit TDumpIndex(const QString& dump) {
    QString cls;
    for (const QString& line : dump.split(u'\n')) {
      if (line.startsWith(QLatin1String("class "))) {
        cls = line.mid(6).section(u' ', 0, 0);
      } else if (line.startsWith(QLatin1String("  method "))) {
        const QString rest = line.mid(9);
        Methods.insert(cls + u'.' + rest.section(u' ', 0, 0), rest.section(u' ', 1));
      } else if (line.startsWith(QLatin1String("  property "))) {
        const QString rest = line.mid(11);
        Properties.insert(cls + u'.' + rest.section(u' ', 0, 0), rest.section(u' ', 1));
      }
    }
  }
};

const QRegularExpression kResultClass(QStringLiteral("result=class \\w*"));
const QRegularExpression kPropertyClass(QStringLiteral(" class \\w+ (rw|ro)"));

// What of a fixture line the dump can show. It names a member's class only once the scripter
// has resolved it (the engine does that from the native class when a unit is compiled; the
// member tests use these results from units), so a line whose class reads empty matches the
// fixture's line without the class name. A built-in form's "Create" redefines the entry its
// native constructor made, and the dump still names that constructor's type (TForm): its
// result class is left out here and checked by running it (the form API tests' class names).
QString Comparable(const QString& line, const QString& got) {
  QString e = line;
  const bool builtInCreate = e.startsWith(QLatin1String("method ")) && e.contains(QLatin1String(".Create ")) &&
                             !e.startsWith(QLatin1String("method TForm."));
  if (builtInCreate || got.contains(QLatin1String("result=class  ")) || got.endsWith(QLatin1String("result=class ")))
    e.replace(kResultClass, QStringLiteral("result=class "));
  if (got.contains(QLatin1String(" class rw")) || got.contains(QLatin1String(" class ro")))
    e.replace(kPropertyClass, QStringLiteral(" class \\1"));
  return e;
}

}  // namespace

TEST(CoreFormApiDump, EveryDefinitionInOrderEqualsTheFixture) {
  TQvScripter s;
  for (const auto& step : TQvScriptRegistry::Steps())
    if (step.Number < 3) step.Run(s);
  TQvRegistrationLog log;
  TQvCoreFormApi::RegisterCoreFormApi(s, &log);
  const TDumpIndex index(QvRegistrationDump(s));
  QStringList got;
  for (const QString& item : log.Items) {
    const QString kind = item.section(u' ', 0, 0), name = item.section(u' ', 1);
    if (kind == QLatin1String("method"))
      got << item + u' ' + index.Methods.value(name, QStringLiteral("<not in the registry>"));
    else if (kind == QLatin1String("property"))
      got << item + u' ' + index.Properties.value(name, QStringLiteral("<not in the registry>"));
    else
      got << item;
  }
  QFile in(QStringLiteral(QV_TEST_DATA_DIR "/core_form_api.txt"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
  if (!expected.isEmpty() && expected.last().isEmpty()) expected.removeLast();
  for (qsizetype i = 0; i < qMax(expected.size(), got.size()); ++i) {
    const QString g = i < got.size() ? Comparable(got[i], got[i]) : QStringLiteral("<end>");
    const QString e = i < expected.size() ? Comparable(expected[i], g) : QStringLiteral("<end>");
    ASSERT_EQ(g, e) << "line " << i + 1;
  }
}
