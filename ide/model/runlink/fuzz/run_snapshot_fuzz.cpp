// Fuzz target: bytes as a run snapshot file through the three readers. Nothing may crash, leak
// or hang; the project reader fails only with its own messages; a snapshot it loads rewrites and
// reloads equal.
#include "ide/model/runlink/runsnapshot.h"
#include "platform/rtl/exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
  if (!ok)
    std::abort();
}

// Compares the project fields a snapshot stores; unit order counts, since units are matched by
// index.
bool SameProject(const TQvProject& a, const TQvProject& b)
{
  if (a.Guid != b.Guid || a.FirmGuid != b.FirmGuid || a.Name != b.Name || a.Description != b.Description ||
      a.Units.size() != b.Units.size())
    return false;
  for (qsizetype i = 0; i < a.Units.size(); ++i)
    if (a.Units[i].UnitName != b.Units[i].UnitName || a.Units[i].SourceCode != b.Units[i].SourceCode ||
        a.Units[i].DesignResource != b.Units[i].DesignResource)
      return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static QTemporaryDir dir;
  // Runs once, before any snapshot code, and points the configuration at the temporary folder. It
  // uses dir, so dir must be declared before it.
  static const bool configured = [] {
    qputenv("QUORVEL_CONFIG_DIR", dir.filePath(QStringLiteral("config")).toUtf8());
    return true;
  }();
  (void)configured;
  const QString path = dir.filePath(QStringLiteral("in.json"));
  {
    // The inner scope closes the file, so all bytes are flushed before the loaders open it.
    QFile f(path);
    Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  QVector<TQvBreakpoint> bps;
  QStringList watches;
  // These two loaders run before the project loader, so they also see input that it rejects.
  LoadSnapshotDebugItems(path, bps, watches);
  const TIDERunnerLiveInfo live = LoadRunnerLiveInfo(path);
  TQvProject project;
  try {
    project = LoadProjectSnapshot(path);
  } catch (const Exception& e) {
    // A failure to open the file has another text and fails this check, as the file was just
    // written.
    Check(e.Message().startsWith(QLatin1String("Invalid project snapshot: ")));
    return 0;
  }
  const QString out = dir.filePath(QStringLiteral("out.json"));
  WriteRunSnapshot(out, project, bps, watches, live);
  Check(SameProject(project, LoadProjectSnapshot(out)));
  QVector<TQvBreakpoint> bps2;
  QStringList watches2;
  LoadSnapshotDebugItems(out, bps2, watches2);
  // Breakpoints are compared by count only, watches by content.
  Check(bps2.size() == bps.size() && watches2 == watches);
  Check(LoadRunnerLiveInfo(out) == live);
  return 0;
}
