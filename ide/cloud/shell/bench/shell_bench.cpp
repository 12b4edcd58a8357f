// qv_ide_shell_bench: the shell's three figures, each beside what a plain Qt program does, as
// medians of RUNS (default 20) interleaved runs. Not part of the test run:
//   build/fast/ide/cloud/shell/qv_ide_shell_bench [RUNS] [spawn|enter|search]   (one figure only)
// It starts its own local cloud on 127.0.0.1 (the seed of ide/cloud/tests/data).
//
// 1. Spawn of bin/QuorvelIDE on a fresh data folder to the first paint of the sign-in page (its
//    QUORVEL_PAINT_LOG line), beside a bare 1100 x 720 Qt Widgets window logging its first paint.
// 2. Enter in the password box to the first paint of the firm page's cards (in this process, the
//    shell form recreated per run), beside a bare Qt Widgets window that sends the same four
//    requests (Login, SessionKontrol, Firms, GetMemberProfile) with libcurl and lists the firm
//    names in a QListWidget (start to the list's first paint).
// 3. With 500 projects on the project page, a keystroke in the search box to the repaint of the
//    cards: a digit that narrows the list, and Backspace that brings all 500 back (and, once, the
//    load of the 500 into the page).
#include "cloud/testing/localcloud.h"
#include "ide/cloud/pages/firm.h"
#include "ide/cloud/pages/login.h"
#include "ide/cloud/pages/project.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/model/appcontext.h"
#include "ide/model/apptypes.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"

#include <curl/curl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kDefaultRuns = 20;
constexpr int kProjects = 500;
const char* const kEmail = "dev@example.com";
const char* const kPassword = "Secret123";

// The clock of the paint log.
qint64 NowMicros()
{
  // The steady clock counts on one time base for all processes of the machine, so a time taken
  // here before a spawn can be subtracted from one taken in the child.
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Median(std::vector<qint64> AValues)
{
  // A run that failed or timed out reports -1; it is left out instead of pulling the median down.
  AValues.erase(std::remove(AValues.begin(), AValues.end(), qint64(-1)), AValues.end());
  if (AValues.empty())
    return -1;
  std::sort(AValues.begin(), AValues.end());
  const size_t n = AValues.size();
  // Microseconds in, milliseconds out: 1000, 2000 and 4000 give 2.0; 1000 and 2000 give their
  // mean, 1.5.
  return (n % 2 ? double(AValues[n / 2]) : (AValues[n / 2 - 1] + AValues[n / 2]) / 2.0) / 1000.0;
}

// Runs the event loop and the main queue until ADone holds, and returns false on a time-out. A
// condition that is always false therefore makes a plain wait of ATimeoutMs in which the UI stays
// alive.
bool Pump(const std::function<bool()>& ADone, int ATimeoutMs = 30000)
{
  QElapsedTimer t;
  t.start();
  while (!ADone()) {
    if (t.elapsed() > ATimeoutMs)
      return false;
    // Does not sleep when nothing is pending, so the condition is tested again at once and adds
    // little delay of its own to a measurement.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    MainQueue::CheckSynchronize();
  }
  return true;
}

// The paint log's lines "<pid> <page> <what> <µs>" for one page and event.
std::vector<qint64> PaintTimes(const QString& AFile, const QString& APage, const QString& AWhat, qint64 APid = -1)
{
  std::vector<qint64> out;
  QFile f(AFile);
  // A log that does not exist yet gives an empty list, so callers can poll from before the first
  // paint.
  if (!f.open(QIODevice::ReadOnly))
    return out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    // Requiring four fields also skips the empty piece after the last line break. A negative APid
    // accepts the lines of every process.
    if (parts.size() == 4 && parts[1] == APage.toLatin1() && parts[2] == AWhat.toLatin1() &&
        (APid < 0 || parts[0].toLongLong() == APid))
      out.push_back(parts[3].toLongLong());
  }
  return out;
}

// ---- 1. spawn to the sign-in page ----

// Reports the first paint of the watched widget as "FIRSTPAINT <µs since the spawn>" and quits.
class TFirstPaint : public QObject {
public:
  explicit TFirstPaint(qint64 ASpawn) : FSpawn(ASpawn) {}
  bool eventFilter(QObject*, QEvent* AEvent) override
  {
    if (AEvent->type() == QEvent::Paint && !FDone) {
      FDone = true;
      std::printf("FIRSTPAINT %lld\n", static_cast<long long>(NowMicros() - FSpawn));
      // The output is a pipe to the parent and thus buffered; the flush sends the line at once.
      std::fflush(stdout);
      // Queued, so the quit is handled only after the current paint event has been delivered.
      QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // False passes the event on, so the window still paints itself.
    return false;
  }

private:
  qint64 FSpawn;
  bool FDone = false;
};

int RunPeerWindow(int argc, char** argv, qint64 ASpawn)
{
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1100, 720);
  TFirstPaint paint(ASpawn);
  // Installed before show(), so the first paint cannot slip past the filter.
  window.installEventFilter(&paint);
  window.show();
  return app.exec();
}

// Starts this same program in its --child-peer mode and reads the figure from its output; -1 when
// the child does not finish or prints none.
qint64 SpawnPeer(const QString& ASelf)
{
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Taken before start(), so process creation, library loading and Qt's start-up all count. The
  // child gets the value as its argument and subtracts it.
  const qint64 spawn = NowMicros();
  child.start(ASelf, {QStringLiteral("--child-peer"), QString::number(spawn)});
  if (!child.waitForFinished(60000))
    return -1;
  // The prefix is 11 characters long, so "FIRSTPAINT 84210" yields 84210.
  for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
    if (line.startsWith("FIRSTPAINT "))
      return line.mid(11).toLongLong();
  return -1;
}

// bin/QuorvelIDE on a fresh data folder: spawn to its "apLogin shown" line; then SIGTERM.
qint64 SpawnIDE(const QString& AFolders, int ARun)
{
  // Each run has its own folder, so no run finds data or paint lines left by another; the warm-up
  // run uses "ide-1".
  const QString root = AFolders + QStringLiteral("/ide%1").arg(ARun);
  const QString log = root + QStringLiteral("/paint.log");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR", "QUORVEL_RUNTIME_DIR"})
    env.insert(QString::fromLatin1(v), root + QLatin1Char('/') + QString::fromLatin1(v));
  // Replaces the value inherited from this process, whose own paint log is a different file.
  env.insert(QStringLiteral("QUORVEL_PAINT_LOG"), log);
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setStandardOutputFile(QProcess::nullDevice());
  const qint64 spawn = NowMicros();
  child.start(QStringLiteral(QV_IDE_BINARY), {});
  if (!child.waitForStarted(10000))
    return -1;
  const qint64 pid = child.processId();
  std::vector<qint64> shown;
  Pump([&] {
    shown = PaintTimes(log, QStringLiteral("apLogin"), QStringLiteral("shown"), pid);
    return !shown.empty() || child.state() == QProcess::NotRunning;
  });
  ::kill(pid_t(pid), SIGTERM);
  // Waits for the exit, by force if SIGTERM is not enough, so that a closing IDE does not compete
  // with the next measured run.
  if (!child.waitForFinished(20000)) {
    child.kill();
    child.waitForFinished(5000);
  }
  // Both times are absolute: a spawn at 5000000 and a paint at 5420000 give 420000, printed as
  // 420.0 ms.
  return shown.empty() ? -1 : shown.front() - spawn;
}

// ---- 2. Enter to the firm cards ----

size_t CollectBody(char* AData, size_t ASize, size_t ACount, void* AOut)
{
  // libcurl may deliver one reply in several pieces, so each is appended.
  static_cast<QByteArray*>(AOut)->append(AData, qsizetype(ASize * ACount));
  // Any other count than the one received would make libcurl abort the transfer.
  return ASize * ACount;
}

// The bare peer: one libcurl handle (its connection reused), the same four requests, the firm
// names into a QListWidget; start to the list's first paint after the names are in.
class TCurlPeer {
public:
  TCurlPeer(const QString& ABaseUrl, const QString& ACaBundle) : FBase(ABaseUrl.toUtf8()), FCa(ACaBundle.toUtf8())
  {
    FCurl = curl_easy_init();
    FWindow.resize(1100, 720);
    auto* layout = new QVBoxLayout(&FWindow);
    FList = new QListWidget;
    layout->addWidget(FList);
    FWindow.show();
    // A list widget paints its items on its viewport, so the paint events to watch arrive there
    // and not at the list itself.
    FList->viewport()->installEventFilter(&FProbe);
  }
  ~TCurlPeer() { curl_easy_cleanup(FCurl); }

  // Does one whole sign-in with blocking requests, then shows the names. Returns microseconds, or
  // -1 when no token came back or the list was not painted in time.
  qint64 Run()
  {
    FList->clear();
    Pump([] { return true; }, 100);
    // Resets the options but keeps the open connections, so later runs need no new TLS handshake
    // as long as the server holds the connection.
    curl_easy_reset(FCurl);
    const qint64 t0 = NowMicros();
    QJsonObject login{{QStringLiteral("user"), QString::fromLatin1(kEmail)},
                      {QStringLiteral("password"), QString::fromLatin1(kPassword)},
                      {QStringLiteral("browser"), QStringLiteral("QuorvelIDE")},
                      {QStringLiteral("longitude"), QStringLiteral("0")},
                      {QStringLiteral("latitude"), QStringLiteral("0")}};
    const QJsonDocument reply = QJsonDocument::fromJson(Send("Auth/Login", QJsonDocument(login).toJson(QJsonDocument::Compact)));
    // Each step of this chain turns a missing or mistyped value into an empty one, so a failed
    // login ends as an empty token and not as a crash.
    const QByteArray token =
        reply.object().value(QStringLiteral("data")).toArray().at(0).toObject().value(QStringLiteral("jwtToken")).toString().toUtf8();
    if (token.isEmpty())
      return -1;
    // The reply is not used; the request is sent so that the peer pays for the same round trip as
    // the shell.
    Send("Auth/SessionKontrol", QByteArray(), token);
    const QJsonDocument firms = QJsonDocument::fromJson(Send("Firms", QByteArray(), token));
    Send("Auth/GetMemberProfile", QByteArray(), token);
    QStringList names;
    for (const QJsonValue& f : firms.object().value(QStringLiteral("data")).toArray())
      names << f.toObject().value(QStringLiteral("Firm_Name")).toString();
    // Arms the probe only now, so paints during the requests, or of the cleared list, are not
    // taken for the result.
    FProbe.Reset();
    FList->addItems(names);
    if (!Pump([&] { return FProbe.At() > 0; }))
      return -1;
    return FProbe.At() - t0;
  }

private:
  // Holds the time of one paint: -1 before the first Reset, 0 while armed, above 0 once a paint
  // was seen. Later paints leave it alone until the next Reset.
  class TProbe : public QObject {
  public:
    void Reset() { FAt = 0; }
    qint64 At() const { return FAt; }
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
      if (AEvent->type() == QEvent::Paint && FAt == 0)
        FAt = NowMicros();
      return false;
    }

  private:
    qint64 FAt = -1;
  };

  // Sends one request and returns the reply body. A null APostBody means GET; any other, even an
  // empty one, means POST.
  QByteArray Send(const char* AResource, const QByteArray& APostBody, const QByteArray& AToken = QByteArray())
  {
    QByteArray out;
    const QByteArray url = FBase + '/' + AResource;
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    // curl_slist_append copies the string, so the temporary may go right after the call.
    if (!AToken.isEmpty())
      headers = curl_slist_append(headers, QByteArray(QByteArray("Authorization: Bearer ") + AToken).constData());
    if (!APostBody.isNull())
      headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(FCurl, CURLOPT_URL, url.constData());
    curl_easy_setopt(FCurl, CURLOPT_CAINFO, FCa.constData());
    curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, CollectBody);
    // Set on every call, because the buffer is local to the call while the handle keeps its
    // options.
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &out);
    if (!APostBody.isNull()) {
      // libcurl keeps only this pointer and does not copy the body, so it must live until the
      // transfer ends; the caller's array does.
      curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, APostBody.constData());
      curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE, long(APostBody.size()));
    } else {
      // The handle is still set to POST after the login, so GET has to be asked for explicitly.
      curl_easy_setopt(FCurl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_perform(FCurl);
    // Only after the transfer, since libcurl reads the list without copying it.
    curl_slist_free_all(headers);
    return out;
  }

  QByteArray FBase, FCa;
  CURL* FCurl = nullptr;
  QWidget FWindow;
  // Owned by FWindow, which becomes its parent through the layout.
  QListWidget* FList = nullptr;
  TProbe FProbe;
};

void TypeInto(QLineEdit* AEdit, const QString& AText)
{
  // Key code 0 is enough, as the line edit inserts the text that the event carries. sendEvent is
  // synchronous, so the whole text is in place on return.
  for (QChar c : AText) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(AEdit, &press);
  }
}

// One sign-in with Enter on a new shell form: Enter to the first paint of the firm cards.
qint64 EnterToFirmCards(const QString& APaintLog, const QString& ADataDir)
{
  // Without the remembered session the new shell has to stop at the sign-in page, which the wait
  // below expects.
  QFile::remove(ADataDir + QStringLiteral("/session.json"));
  auto shell = std::make_unique<TFrmMain>(nullptr);
  Application()->SetMainForm(shell.get());
  shell->Show();
  // A widget gets the keyboard focus only in the active window, and the password box is focused
  // below.
  QApplication::setActiveWindow(shell->Peer()->window());
  TAppNavigator* nav = shell->Navigator();
  qint64 result = -1;
  if (Pump([&] { return nav->HasCurrent() && nav->Current() == apLogin; })) {
    TFrameLogin* login = nav->LoginPage();
    login->EdtEmail->SetText(QString::fromLatin1(kEmail));
    login->EdtPassword->SetFocus();
    TypeInto(login->EdtPassword->LineEdit(), QString::fromLatin1(kPassword));
    Pump([] { return false; }, 50);  // settle the page before the measured key
    // All runs in this process share one log, so the new line is found by position: with 3 "cards"
    // lines before the key, the result is cards[3].
    const size_t before = PaintTimes(APaintLog, QStringLiteral("apFirm"), QStringLiteral("cards")).size();
    const qint64 t0 = NowMicros();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(login->EdtPassword->LineEdit(), &enter);
    std::vector<qint64> cards;
    if (Pump([&] {
          cards = PaintTimes(APaintLog, QStringLiteral("apFirm"), QStringLiteral("cards"));
          return cards.size() > before;
        }))
      result = cards[before] - t0;
    // Lets the firm page finish its work first, so the teardown does not cut off requests or leave
    // their cost to the next run.
    Pump([&] { return nav->FirmPage() && !nav->FirmPage()->IsBusy(); });
    Pump([] { return false; }, 100);  // the profile request and the overlays settle
  }
  shell.reset();
  Application()->SetMainForm(nullptr);
  // Drops the client with its token; together with the context reset below, the next run signs in
  // from a fresh state.
  ShutdownQuorvelApiClient();
  ResetAppContextForTesting();
  return result;
}

// ---- 3. a search keystroke among 500 projects ----

QList<TAppProject> ManyProjects()
{
  QList<TAppProject> out;
  for (int i = 1; i <= kProjects; ++i) {
    TAppProject p;
    // Padded to 12 digits, so project 7 ends in 000000000007 and each GUID is unique.
    p.GUID = QStringLiteral("E3000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
    p.FirmGUID = QStringLiteral("F1000000-0000-4000-8000-00000000000A");
    // Three digits, "Project 001" to "Project 500", so that a one-digit search matches a fixed
    // share of the names.
    p.Name = QStringLiteral("Project %1").arg(i, 3, 10, QLatin1Char('0'));
    p.Units = i % 9;
    p.RecDate = QStringLiteral("2024-05-01T10:00:00Z");
    p.DiskBytes = qint64(i) * 1000;
    p.TrafficBytes = qint64(i % 17) * 5000;
    p.ProjectType = i % 25 == 0 ? QStringLiteral("JavaScript") : QString();
    out << p;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv)
{
  // Tested before anything else, so the child starts neither a cloud nor a temporary folder that
  // would add to its measured time.
  if (argc == 3 && QByteArray(argv[1]) == "--child-peer")
    return RunPeerWindow(argc, argv, QByteArray(argv[2]).toLongLong());

  // Text that is not a number counts as 0 and is raised to 1, so a figure's name is recognised
  // only as the second argument, after RUNS.
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : kDefaultRuns;
  const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
  auto wanted = [&](const char* AFigure) { return only.isEmpty() || only == AFigure; };
  QTemporaryDir folders;
  // Set before any child or application object exists, so both sides of every comparison draw off
  // screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const QString paintLog = folders.path() + QStringLiteral("/paint.log");
  qputenv("QUORVEL_PAINT_LOG", paintLog.toUtf8());
  qvcloud::TLocalCloud cloud;
  if (!cloud.Start(QStringLiteral(QV_SHELL_SEED))) {
    std::fprintf(stderr, "local cloud: %s\n", qPrintable(cloud.Error()));
    return 1;
  }
  // The real path of this binary, which SpawnPeer can start whatever the current folder or argv[0]
  // is.
  const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));

  // 1.
  if (wanted("spawn")) {
  std::vector<qint64> ide, bare;
  SpawnIDE(folders.path(), -1);  // warms the disk cache
  SpawnPeer(self);
  // Alternating the two spreads a slow drift in the machine's load over both medians.
  for (int i = 0; i < runs; ++i) {
    ide.push_back(SpawnIDE(folders.path(), i));
    bare.push_back(SpawnPeer(self));
  }
  std::printf("spawn to first paint, median of %d (ms):\n", runs);
  std::printf("  QuorvelIDE, apLogin shown:             %8.1f   (goal <= 1000)\n", Median(ide));
  std::printf("  bare 1100 x 720 Qt Widgets window:     %8.1f\n", Median(bare));
  std::fflush(stdout);
  }

  // 2. and 3. in this process.
  const QString data = folders.path() + QStringLiteral("/data");
  // Set after the spawn figure, so the IDE processes started there do not inherit these values
  // from here, and before the application and the first API client are made.
  qputenv("QUORVEL_DATA_DIR", data.toUtf8());
  qputenv("QUORVEL_CONFIG_DIR", (folders.path() + QStringLiteral("/config")).toUtf8());
  qputenv("QUORVEL_API_BASE_URL", cloud.BaseUrl().toUtf8());
  qputenv("QUORVEL_CA_BUNDLE", cloud.CaBundle().toUtf8());
  // Must come before the first curl handle; the matching cleanup runs after the last one is gone.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // QApplication keeps references to argc and argv, so these locals have to outlive the
  // application object.
  int appArgc = 1;
  char appName[] = "qv_ide_shell_bench";
  char* appArgv[] = {appName, nullptr};
  auto app = std::make_unique<QvApplication>(appArgc, appArgv);
  MainQueue::SetMainThread();
  AppContext().SetLanguage(QStringLiteral("en"));
  if (wanted("enter")) {
    std::vector<qint64> enter, peer;
    // Holds widgets, so it lives in this block and is destroyed before the application object.
    TCurlPeer curlPeer(cloud.BaseUrl(), cloud.CaBundle());
    EnterToFirmCards(paintLog, data);  // warm-up of both
    curlPeer.Run();
    for (int i = 0; i < runs; ++i) {
      enter.push_back(EnterToFirmCards(paintLog, data));
      peer.push_back(curlPeer.Run());
    }
    std::printf("Enter to the firm cards painted, median of %d (ms):\n", runs);
    std::printf("  the shell (Login, SessionKontrol, Firms, GetMemberProfile): %8.1f   (goal <= the peer + 150)\n",
                Median(enter));
    std::printf("  bare Qt window, the same requests with libcurl, QListWidget: %8.1f\n", Median(peer));
    std::fflush(stdout);
  }
  if (wanted("search")) {
    TForm form(nullptr);
    form.SetClientWidth(1100);
    form.SetClientHeight(720);
    auto* page = new TFrameProject(&form);
    page->SetParent(&form);
    page->ApplyStrings();
    form.Show();
    Pump([] { return false; }, 100);
    const qint64 load0 = NowMicros();
    page->ShowProjects(ManyProjects());
    std::vector<qint64> loaded;
    Pump([&] {
      loaded = PaintTimes(paintLog, QStringLiteral("apProject"), QStringLiteral("cards"));
      return !loaded.empty();
    });
    // The "cards" line marks the first paint only; cards below the view are still being added
    // until RevealPending turns false.
    Pump([&] { return !page->RevealPending(); });
    const qint64 loadAll = NowMicros() - load0;
    Pump([] { return false; }, 300);
    QLineEdit* search = page->EdtSearch->LineEdit();
    page->EdtSearch->SetFocus();
    std::vector<qint64> narrow, widen, all;
    // Sends one key and yields two times: the return value runs to the first repaint of the cards,
    // the entry added to `all` runs until the cards below the view are in as well.
    auto keystroke = [&](int AKey, const QString& AText) -> qint64 {
      const size_t before = PaintTimes(paintLog, QStringLiteral("apProject"), QStringLiteral("cards")).size();
      const qint64 t0 = NowMicros();
      QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
      QApplication::sendEvent(search, &press);
      std::vector<qint64> cards;
      if (!Pump([&] {
            cards = PaintTimes(paintLog, QStringLiteral("apProject"), QStringLiteral("cards"));
            return cards.size() > before;
          }))
        return -1;
      Pump([&] { return !page->RevealPending(); });  // the cards below the view follow
      all.push_back(NowMicros() - t0);
      return cards[before] - t0;
    };
    // One pass more than asked for: with 20 runs there are 21 pairs of keys, and the first is
    // dropped.
    for (int i = 0; i <= runs; ++i) {
      const qint64 n = keystroke(Qt::Key_7, QStringLiteral("7"));
      // Empties the box again, so each pass starts from the full list of projects.
      const qint64 w = keystroke(Qt::Key_Backspace, QString());
      if (i == 0) {
        all.clear();
        continue;  // warm-up
      }
      narrow.push_back(n);
      widen.push_back(w);
    }
    std::printf("%d projects loaded into the page (once, ms): cards painted %.1f, the last one shown %.1f\n", kProjects,
                loaded.empty() ? -1.0 : (loaded.front() - load0) / 1000.0, loadAll / 1000.0);
    std::printf("%d projects, search keystroke to the cards repainted, median of %d (ms):\n", kProjects, runs);
    // Counted from the names, not read from the page: each block of 100 numbers has 19 with a 7,
    // which makes 95 among the 500.
    int sevens = 0;
    for (const TAppProject& p : ManyProjects())
      sevens += p.Name.contains(QLatin1Char('7')) ? 1 : 0;
    std::printf("  \"7\" (%d -> %d cards):        %8.1f   (goal < 100)\n", kProjects, sevens, Median(narrow));
    std::printf("  Backspace (%d -> %d cards):   %8.1f   (goal < 100)\n", sevens, kProjects, Median(widen));
    std::vector<qint64> allWiden;
    // The entries alternate between "7" and Backspace, so the odd positions 1, 3, 5 are the
    // Backspace times.
    for (size_t i = 1; i < all.size(); i += 2)
      allWiden.push_back(all[i]);
    std::printf("  Backspace, until the last of the %d cards below the view is shown: %8.1f\n", kProjects, Median(allWiden));
    std::fflush(stdout);
  }
  ShutdownQuorvelApiClient();
  // Runs what is still queued for the UI thread while the application object exists.
  MainQueue::CheckSynchronize();
  // Destroyed by hand, since the curl cleanup and the end of the cloud must follow it; at the end
  // of main it would come too late.
  app.reset();
  curl_global_cleanup();
  cloud.Stop();
  return 0;
}
