/*
 * Reads whole files for the tests; one that can't be opened gives an empty result and no error.
 */
#include "test_util.h"

#include <QFile>

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QString ReadFixture(const QString& name)
{
    return QString::fromUtf8(ReadBytes(QStringLiteral(QV_IDE_FIXTURES "/") + name));
}
