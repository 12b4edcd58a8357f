#pragma once
// Small helpers shared by the panels' tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A data folder of its own for the test, named in QUORVEL_DATA_DIR while it lives.
class TempDataDir {
public:
  TempDataDir() : FPrevious(qgetenv("QUORVEL_DATA_DIR")) { qputenv("QUORVEL_DATA_DIR", Path().toUtf8()); }
  ~TempDataDir()
  {
    if (FPrevious.isEmpty())
      qunsetenv("QUORVEL_DATA_DIR");
    else
      qputenv("QUORVEL_DATA_DIR", FPrevious);
  }
  QString Path() const { return FDir.path() + QStringLiteral("/data"); }
  QString Root() const { return FDir.path(); }

private:
  QByteArray FPrevious;
  QTemporaryDir FDir;
};

inline QByteArray ReadAll(const QString& APath)
{
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& APath, const QByteArray& ABytes)
{
  QFile f(APath);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(ABytes) == ABytes.size();
}
