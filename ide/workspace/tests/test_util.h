#pragma once
// Helpers shared by the workspace tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A data folder of its own for the test, named in QUORVEL_DATA_DIR while it lives.
class TempDataDir {
public:
    TempDataDir() { qputenv("QUORVEL_DATA_DIR", Path().toUtf8()); }
    ~TempDataDir() { qunsetenv("QUORVEL_DATA_DIR"); }
    QString Path() const { return FDir.path() + QStringLiteral("/data"); }
    QString Root() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

inline const QByteArray kBom("\xEF\xBB\xBF");
