// qv-service-stub --kind echo|ai|soap|remote [--tls DIR] [--reply TEXT] [--key KEY] [--namespace NS]
//
// Listens on free 127.0.0.1 ports and prints one line
//   "qv-service-stub <base url> admin <admin url>"
// once it serves; runs until SIGTERM or SIGINT.
#include "tools/qv-service-stub/stub_server.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qv-service-stub --kind echo|ai|soap|remote [--tls DIR] [--reply TEXT] [--key KEY] [--namespace NS] [--fixed-tokens]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  qvstub::TStubOptions options;
  bool haveKind = false;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--fixed-tokens") {
      options.FixedTokens = true;
      continue;
    }
    if (i + 1 >= args.size()) return Usage();
    const QString v = args[++i];
    if (a == u"--kind") {
      if (!qvstub::ParseKind(v, options.Kind)) return Usage();
      haveKind = true;
    } else if (a == u"--tls") options.TlsDir = v;
    else if (a == u"--reply") options.Reply = v;
    else if (a == u"--key") options.Key = v;
    else if (a == u"--namespace") options.Namespace = v;
    else return Usage();
  }
  if (!haveKind) return Usage();

  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // the listener threads inherit the mask

  qvstub::TStubServer server(options);
  try {
    server.Bind();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qv-service-stub: %s\n", e.what());
    return 1;
  }
  server.Start();
  std::printf("qv-service-stub %s admin %s\n", server.BaseUrl().toUtf8().constData(),
              server.AdminUrl().toUtf8().constData());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&stop, &sig);
  // Idle keep-alive connections would hold the listener threads for seconds: a test peer
  // ends at once.
  std::fflush(nullptr);
  std::_Exit(0);
}
