#pragma once
// Small helpers shared by the model's tests.

#include "platform/rtl/stringlist.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline QStringList L(const TStringList& list) { return list.ToStringList(); }

inline void SetL(TStringList& list, const QStringList& lines)
{
    list.Clear();
    list.AddStrings(lines);
}

// A data folder of its own for the test, named in QUORVEL_DATA_DIR while it lives.
class TempDataDir {
public:
    TempDataDir()
    {
        qputenv("QUORVEL_DATA_DIR", Path().toUtf8());
    }
    ~TempDataDir() { qunsetenv("QUORVEL_DATA_DIR"); }
    QString Path() const { return FDir.path() + QStringLiteral("/data"); }
    QString Root() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

QString ReadFixture(const QString& name);
QByteArray ReadBytes(const QString& path);
