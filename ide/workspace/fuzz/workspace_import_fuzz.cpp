// Fuzz target: bytes as project.json (and as the publish marker) in a workspace that holds a unit
// file, a symbolic link to a file outside it and that outside file. Import may fail but never
// reads outside the workspace, and a failed import leaves the project as it was.
#include "ide/model/project.h"
#include "ide/workspace/workspaceio.h"
#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

const QByteArray kSecret("SECRET-OUTSIDE-THE-WORKSPACE");

struct Fixture {
    Fixture()
    {
        qputenv("QUORVEL_DATA_DIR", (dir.path() + QStringLiteral("/data")).toUtf8());
        ws = dir.path() + QStringLiteral("/ws");
        QDir().mkpath(ws + QStringLiteral("/units"));
        Put(ws + QStringLiteral("/units/Main.pas"), "begin end.\r\n");
        Put(dir.path() + QStringLiteral("/secret.pas"), kSecret);
        ::symlink((dir.path() + QStringLiteral("/secret.pas")).toUtf8().constData(),
                  (ws + QStringLiteral("/units/link.pas")).toUtf8().constData());
    }
    static void Put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    QTemporaryDir dir;
    QString ws;
};

bool HoldsSecret(const TIDEProject& p)
{
    for (int i = 0; i < p.Count(); ++i) {
        const TIDEDocument* d = p.GetDocument(i);
        if (d->ContentCod().Text().contains(QString::fromLatin1(kSecret)) ||
            d->ContentDes().Text().contains(QString::fromLatin1(kSecret)))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fx;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Fixture::Put(fx.ws + QStringLiteral("/project.json"), bytes);
    Fixture::Put(fx.ws + QStringLiteral("/.quorvel-publish.json"), bytes);
    TIDEProject p;
    TIDEDocument* kept = p.AddDocument();
    kept->Name = QStringLiteral("Kept");
    kept->ContentCod().SetText(QStringLiteral("kept\r\n"));
    try {
        ImportWorkspace(&p, fx.ws);
        if (HoldsSecret(p))
            abort();
    } catch (const Exception&) {
        if (p.Count() != 1 || p.GetDocument(0)->Name != QLatin1String("Kept") ||
            p.GetDocument(0)->ContentCod().Text() != QLatin1String("kept\r\n"))
            abort();
    }
    TAppPublishMeta meta;
    try {
        ReadPublishMarker(fx.ws, meta);
    } catch (const Exception&) {
    }
    return 0;
}
