// The peer of the start-up benchmark: a plain Qt Widgets program that prints one line and waits to
// be stopped.
#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
