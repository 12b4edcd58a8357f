// The output panel under a printing script, beside a plain Qt widget. A child started through
// the run pipeline's runner host prints N lines while the UI thread shows each one as it
// arrives: either through TFrameOutput::Append, or appended to a plain QPlainTextEdit
// (appendPlainText, cursor to the end). Each sink runs in its own process (this program started
// again with the sink's name), so memory figures do not mix.
//
//   output_bench [LINES]          both sinks, LINES lines (default 100000), and the comparison
//   output_bench frame|plain N    one sink (what the comparison starts)
//
// Figures per sink: UI-thread time per line (median, p99, first and last 10,000 lines' medians),
// the longest UI turn (longest gap between two beats of a zero-interval timer), memory growth
// (resident set, MB). The frame also prints N lines more past its line cap: the memory those
// add shows whether the cap holds.

#include "ide/app/quorvelidemain.h"
#include "ide/model/appcontext.h"
#include "ide/model/runhost/runnerhost.h"
#include "ide/workbench/panels/frameoutput.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

// The resident set once the allocator has given its free memory back.
double ResidentMB()
{
  malloc_trim(0);
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? double(parts[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

double Percentile(std::vector<double> v, double p)
{
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

struct Figures {
  std::vector<double> PerLineUs;
  double LongestTurnMs = 0;
  double GrowthMB = 0;
  double PastCapMB = -1;
  double WallMs = 0;
};

// One run of the child printing ALines lines into ASink; false when the child did not start.
bool PrintRun(const QString& AChild, const QString& ADir, int ALines, const std::function<void(const QString&)>& ASink,
              Figures& AFigures)
{
  const QString count = ADir + QStringLiteral("/count-%1.txt").arg(ALines);
  QFile f(count);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  f.write(QByteArray::number(ALines));
  f.close();
  TIDERunnerHost host;
  QEventLoop loop;
  bool ended = false;
  QElapsedTimer turn, wall;
  QTimer beat;
  beat.setInterval(0);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    AFigures.LongestTurnMs = std::max(AFigures.LongestTurnMs, double(turn.nsecsElapsed()) / 1e6);
    turn.restart();
  });
  wall.start();
  const bool started = host.Start(
      AChild, count, ADir,
      [&](const QString& ALine) {
        QElapsedTimer t;
        t.start();
        ASink(ALine);
        AFigures.PerLineUs.push_back(double(t.nsecsElapsed()) / 1e3);
      },
      [&] {
        ended = true;
        loop.quit();
      },
      QString());
  if (!started) {
    std::fprintf(stderr, "%s\n", qPrintable(host.LastError()));
    return false;
  }
  turn.start();
  beat.start();
  // The IDE's own loop: Qt events, timers, painting and the main queue's posted calls.
  if (!ended)
    loop.exec();
  beat.stop();
  AFigures.WallMs += double(wall.nsecsElapsed()) / 1e6;
  return ended;
}

int RunSink(const QString& ASink, int ALines)
{
  // The IDE program's allocator setting, its first start-up step; the plain peer keeps glibc's.
  if (ASink == QLatin1String("frame"))
    mallopt(M_MMAP_THRESHOLD, kQuorvelIDEMmapThreshold);
  int argc = 1;
  char name[] = "output_bench";
  char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QvApplication app(argc, argv);
  MainQueue::SetMainThread();
  QTemporaryDir dir;
  for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"})
    qputenv(v, dir.path().toUtf8());
  const QString child = QStringLiteral(QV_PRINT_LINES);
  // The figures' own storage is taken before the first reading, so it does not count as growth.
  Figures fig, more;
  fig.PerLineUs.reserve(size_t(ALines) + 16);
  more.PerLineUs.reserve(2 * size_t(ALines) + 32);
  std::function<void(const QString&)> sink;
  TForm form;
  form.SetBounds(0, 0, 1280, 760);
  TFrameOutput* output = nullptr;
  QPlainTextEdit plain;
  if (ASink == QLatin1String("frame")) {
    output = new TFrameOutput(&form);
    output->SetParent(&form);
    output->SetAlign(TAlignLayout::Client);
    output->ApplyStrings();
    output->SetMaxLines(ALines);
    form.Show();
    sink = [output](const QString& ALine) { output->Append(mkInfo, ALine); };
  } else {
    plain.setReadOnly(true);
    plain.resize(1280, 600);
    plain.show();
    sink = [&plain](const QString& ALine) {
      plain.appendPlainText(ALine);
      plain.moveCursor(QTextCursor::End);
    };
  }
  QTimer::singleShot(200, &app, [] { QCoreApplication::exit(0); });
  app.exec();
  const double before = ResidentMB();
  if (!PrintRun(child, dir.path(), ALines, sink, fig))
    return 1;
  const double atCap = ResidentMB();
  fig.GrowthMB = atCap - before;
  double secondPastCap = -1;
  if (output) {
    if (!PrintRun(child, dir.path(), ALines, sink, more))
      return 1;
    const double once = ResidentMB();
    fig.PastCapMB = once - atCap;
    // Once more: whether lines past the cap keep adding memory or the first round only filled
    // what the memo keeps for reuse.
    if (!PrintRun(child, dir.path(), ALines, sink, more))
      return 1;
    secondPastCap = ResidentMB() - once;
  }
  const size_t tenth = std::min<size_t>(10000, fig.PerLineUs.size());
  const std::vector<double> first(fig.PerLineUs.begin(), fig.PerLineUs.begin() + long(tenth));
  const std::vector<double> last(fig.PerLineUs.end() - long(tenth), fig.PerLineUs.end());
  std::printf("%s lines=%zu median_us=%.2f p99_us=%.2f first10k_us=%.2f last10k_us=%.2f longest_turn_ms=%.2f "
              "growth_mb=%.1f past_cap_mb=%.1f past_cap2_mb=%.1f wall_ms=%.0f\n",
              qPrintable(ASink), fig.PerLineUs.size(), Percentile(fig.PerLineUs, 0.5), Percentile(fig.PerLineUs, 0.99),
              Percentile(first, 0.5), Percentile(last, 0.5), fig.LongestTurnMs, fig.GrowthMB, fig.PastCapMB,
              secondPastCap, fig.WallMs);
  std::fflush(stdout);
  if (output)
    delete output;
  return 0;
}

double Field(const QString& ALine, const char* AName)
{
  const QString key = QLatin1String(AName) + u'=';
  for (const QString& part : ALine.split(u' '))
    if (part.startsWith(key))
      return part.mid(key.size()).toDouble();
  return 0;
}

int Compare(const char* ASelf, int ALines)
{
  QString lines[2];
  const char* sinks[2] = {"frame", "plain"};
  for (int i = 0; i < 2; ++i) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QString::fromLocal8Bit(ASelf), {QString::fromLatin1(sinks[i]), QString::number(ALines)});
    if (!p.waitForFinished(900000) || p.exitCode() != 0) {
      std::fprintf(stderr, "the %s run failed\n", sinks[i]);
      return 1;
    }
    lines[i] = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    std::printf("%s\n", qPrintable(lines[i]));
  }
  const auto ratio = [&](const char* AName) {
    const double peer = Field(lines[1], AName);
    return peer > 0 ? Field(lines[0], AName) / peer : 0;
  };
  const double drift = Field(lines[0], "first10k_us") > 0
                           ? Field(lines[0], "last10k_us") / Field(lines[0], "first10k_us") : 0;
  const double growth = Field(lines[0], "growth_mb");
  std::printf("frame/plain: median %.2fx p99 %.2fx memory %.2fx longest turn %.2fx; frame last/first 10k %.2fx; "
              "past the cap %.1f MB (%.1f%% of the growth), then %.1f MB (%.1f%%)\n",
              ratio("median_us"), ratio("p99_us"), ratio("growth_mb"), ratio("longest_turn_ms"), drift,
              Field(lines[0], "past_cap_mb"), growth > 0 ? 100.0 * Field(lines[0], "past_cap_mb") / growth : 0,
              Field(lines[0], "past_cap2_mb"), growth > 0 ? 100.0 * Field(lines[0], "past_cap2_mb") / growth : 0);
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc >= 3)
    return RunSink(QString::fromLatin1(argv[1]), std::max(1, atoi(argv[2])));
  return Compare(argv[0], argc >= 2 ? std::max(1, atoi(argv[1])) : kOutputMaxLines);
}
